#!/usr/bin/env bash
# A fuzzing campaign: builds the linux-fuzz preset and runs each fuzz target for SECONDS
# (default 300), VUVEZA_FUZZ_JOBS targets at a time (default 4). New corpus entries are kept in
# fuzz/corpus/TARGET, which is minimised again at the end (-merge=1); findings (crash-, leak-,
# timeout-, oom- files) go to build/linux-fuzz/fuzz-findings/TARGET. Prints executions,
# coverage, corpus size and findings per target; the exit status is 1 when any target found
# something.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     TARGET: ini_file, dicom_file, ... (default all)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
shift || true
jobs=${VUVEZA_FUZZ_JOBS:-4}
build=$root/build/linux-fuzz

all_targets=(ini_file character_sets value_text registry_file overlay_options method_sequence
  dicom_file configuration)
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")

# Per target: the longest input and the dictionary, where one helps.
declare -A max_len=([ini_file]=1024 [character_sets]=256 [value_text]=1024 [registry_file]=2048
  [overlay_options]=2048 [method_sequence]=512 [dicom_file]=16384 [configuration]=2048)
declare -A dictionary=([ini_file]=ini [configuration]=ini [character_sets]=character_sets
  [value_text]=character_sets [registry_file]=registry [overlay_options]=overlay_options)

cd "$root"
[[ -f $build/build.ninja ]] || cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz -j "$jobs" >/dev/null

run_target() {
  local target=$1 corpus=$root/fuzz/corpus/$1 findings=$build/fuzz-findings/$1
  local log=$build/fuzz-logs/$1.log program=$build/bin/fuzz_$1
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048
    -max_len="${max_len[$target]:-4096}" -artifact_prefix="$findings/" -print_final_stats=1
    -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
  [[ -n ${dictionary[$target]:-} ]] && options+=(-dict="$root/fuzz/dictionaries/${dictionary[$target]}.dict")
  # The regression inputs seed the run too, so a fixed fault that returns shows at once.
  local seeds=("$corpus")
  [[ -d $root/fuzz/regressions/$target ]] && seeds+=("$root/fuzz/regressions/$target")
  "$program" "${options[@]}" "${seeds[@]}" >"$log" 2>&1 || true
  # Minimise: only the inputs that add coverage stay in the tree.
  local merged
  merged=$(mktemp -d)
  "$program" -merge=1 -max_len="${max_len[$target]:-4096}" -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -timeout=10 "$merged" "$corpus" >>"$log" 2>&1 || true
  if compgen -G "$merged/*" >/dev/null; then
    rm -f "$corpus"/*
    cp "$merged"/* "$corpus"/
  fi
  rm -rf "$merged"
}

running=0
for target in "${targets[@]}"; do
  [[ -x $build/bin/fuzz_$target ]] || { echo "fuzz: no target $target" >&2; exit 2; }
  run_target "$target" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-16s %12s %8s %8s %16s %9s\n' target executions cov ft corpus findings
for target in "${targets[@]}"; do
  log=$build/fuzz-logs/$target.log
  # The last status line of fork mode: "#N: cov: C ft: F corp: K exec/s: ..."
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")
  files=$(find "fuzz/corpus/$target" -type f | wc -l)
  size=$(find "fuzz/corpus/$target" -type f -printf '%s\n' | awk '{s += $1} END {print int(s / 1024)}')
  found=$(find "$build/fuzz-findings/$target" -type f | wc -l)
  ((found == 0)) || status=1
  printf '%-16s %12s %8s %8s %9s %4sKB %9s\n' "$target" "${executions:-0}" "${cov:-?}" \
    "${ft:-?}" "$files files" "$size" "$found"
done
exit $status
