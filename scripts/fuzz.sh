#!/usr/bin/env bash
# A fuzzing campaign: builds the linux-fuzz preset and runs each fuzz target for SECONDS
# (default 300), VUVEZA_FUZZ_JOBS fuzzer processes at a time (default 4). TARGET:N runs N
# processes on one target, sharing its corpus. A process that stops on a finding is started
# again until the time is up. New corpus entries are kept in fuzz/corpus/TARGET (or in
# $VUVEZA_FUZZ_CORPUS/TARGET, so a long campaign can run while the tree is rebased), which is
# minimised again at the end (-merge=1). Findings (crash-, leak-, timeout-, oom- files) go to
# build/linux-fuzz/fuzz-findings/TARGET. Prints executions, coverage (edges and features),
# corpus size and findings per target; the exit status is 1 when any target found something.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET[:N]...]  TARGET: ini_file, dicom_file, ... (default all)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
shift || true
jobs=${VUVEZA_FUZZ_JOBS:-4}
build=$root/build/linux-fuzz
corpora=${VUVEZA_FUZZ_CORPUS:-$root/fuzz/corpus}
# Shorter allocation stacks make allocation-heavy targets about a third faster; reports keep
# enough frames to find the caller.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=5:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

all_targets=(ini_file character_sets value_text registry_file overlay_options method_sequence
  dicom_file configuration)
requests=("$@")
((${#requests[@]})) || requests=("${all_targets[@]}")

# Per target: the longest input and the dictionary, where one helps.
declare -A max_len=([ini_file]=1024 [character_sets]=256 [value_text]=1024 [registry_file]=2048
  [overlay_options]=2048 [method_sequence]=512 [dicom_file]=16384 [configuration]=1024)
declare -A dictionary=([ini_file]=ini [configuration]=ini [character_sets]=character_sets
  [value_text]=character_sets [registry_file]=registry [overlay_options]=overlay_options)
# Targets whose caches grow by design check leaks once per run (the replay tests of the ASan
# build do it over their corpora), not after every input, which costs them two thirds of
# their speed.
declare -A leaks_per_input=([method_sequence]=0 [configuration]=0 [dicom_file]=0)

cd "$root"
[[ -f $build/build.ninja ]] || cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz -j "$jobs" >/dev/null
logs=$build/fuzz-logs
rm -rf "$logs"
mkdir -p "$logs"

# One fuzzer process for the whole time, started again after each finding.
fuzz_process() {
  local target=$1 worker=$2 deadline=$((SECONDS + seconds)) run=0
  local findings=$build/fuzz-findings/$target
  mkdir -p "$corpora/$target" "$findings"
  local options=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1
    -max_len="${max_len[$target]:-4096}" -artifact_prefix="$findings/"
    -detect_leaks="${leaks_per_input[$target]:-1}")
  [[ -n ${dictionary[$target]:-} ]] && options+=(-dict="$root/fuzz/dictionaries/${dictionary[$target]}.dict")
  while ((SECONDS < deadline)); do
    "$build/bin/fuzz_$target" "${options[@]}" -max_total_time=$((deadline - SECONDS)) \
      "$corpora/$target" >"$logs/$target.$worker.$run.log" 2>&1 || true
    run=$((run + 1))
  done
}

minimise() {
  local target=$1 merged
  merged=$(mktemp -d)
  "$build/bin/fuzz_$target" -merge=1 -max_len="${max_len[$target]:-4096}" -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -timeout=10 "$merged" "$corpora/$target" >"$logs/$target.merge.log" 2>&1 || true
  if compgen -G "$merged/*" >/dev/null; then
    rm -f "$corpora/$target"/*
    cp "$merged"/* "$corpora/$target"/
  fi
  rm -rf "$merged"
}

targets=()
running=0
for request in "${requests[@]}"; do
  target=${request%%:*}
  workers=1
  [[ $request == *:* ]] && workers=${request##*:}
  [[ -x $build/bin/fuzz_$target ]] || { echo "fuzz: no target $target" >&2; exit 2; }
  targets+=("$target")
  for ((worker = 0; worker < workers; worker++)); do
    fuzz_process "$target" "$worker" &
    running=$((running + 1))
    if ((running >= jobs)); then
      wait -n || true
      running=$((running - 1))
    fi
  done
done
wait
for target in "${targets[@]}"; do
  minimise "$target" &
done
wait

status=0
printf '%-16s %12s %8s %8s %16s %9s\n' target executions cov ft corpus findings
for target in "${targets[@]}"; do
  executions=$(cat "$logs/$target".*.*.log | sed -nE 's/^stat::number_of_executed_units: ([0-9]+)/\1/p' |
    awk '{s += $1} END {print s + 0}')
  # Coverage of the minimised corpus, as the merge counted it.
  cov=$(sed -nE 's/.*new features added; ([0-9]+) new coverage edges.*/\1/p' "$logs/$target.merge.log" | tail -1)
  ft=$(sed -nE 's/.*: [0-9]+ new files with ([0-9]+) new features added.*/\1/p' "$logs/$target.merge.log" | tail -1)
  files=$(find "$corpora/$target" -type f | wc -l)
  size=$(find "$corpora/$target" -type f -printf '%s\n' | awk '{s += $1} END {print int(s / 1024)}')
  found=$(find "$build/fuzz-findings/$target" -type f | wc -l)
  ((found == 0)) || status=1
  printf '%-16s %12s %8s %8s %9s %4sKB %9s\n' "$target" "$executions" "${cov:-?}" "${ft:-?}" \
    "$files files" "$size" "$found"
done
exit $status
