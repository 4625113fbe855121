#!/usr/bin/env bash
# Runs a vuveza-overlay batch on a Slurm cluster as a job array of N tasks, one shard of LIST a
# task, then merges the tasks' reports into OUTDIR/report.jsonl (one line an input; docs/cluster.md).
#
# usage: scripts/slurm-batch.sh [--null] [--tool PROGRAM] [--sbatch ARGUMENT]... LIST OUTDIR N
#                               [-- VUVEZA-OVERLAY-OPTION...]
#   --null       LIST's names end in NUL (find -print0), not in a newline
#   --tool       the vuveza-overlay the tasks run (default: the one on PATH); every node must see it
#   --sbatch     one more argument for sbatch (a partition, a time limit, --cpus-per-task=4), again
#                for each
# LIST and OUTDIR must be on a file system every node sees. Task K runs
#   vuveza-overlay --files-from LIST -d OUTDIR --shard K/N --report OUTDIR/reports/shard-K-of-N.jsonl
#                  --resume (the same report) [-j CPUS] OPTION...
# so a task that is requeued or run again does only what it had not done. The names in LIST are
# data to the tool and are never seen by a shell. Waits for the array (sbatch --wait) and exits
# with 0 when every input of LIST is done, 1 when one failed or has no line, or with sbatch's status.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
null=()
tool=vuveza-overlay
sbatch_arguments=()
while (($#)); do
  case $1 in
    --null) null=(--null); shift ;;
    --tool) tool=$2; shift 2 ;;
    --sbatch) sbatch_arguments+=("$2"); shift 2 ;;
    --) break ;;
    -*) echo "slurm-batch: unknown option $1 (see the head of $0)" >&2; exit 2 ;;
    *) break ;;
  esac
done
if (($# < 3)); then
  echo "usage: slurm-batch.sh [--null] [--tool PROGRAM] [--sbatch ARGUMENT]... LIST OUTDIR N" \
       "[-- VUVEZA-OVERLAY-OPTION...]" >&2
  exit 2
fi
list=$1 outdir=$2 shards=$3
shift 3
if (($#)) && [[ $1 == -- ]]; then shift; fi
if ! [[ $shards =~ ^[1-9][0-9]*$ ]]; then
  echo "slurm-batch: N must be a whole number from 1, not \"$shards\"" >&2
  exit 2
fi
if [[ ! -r $list ]]; then
  echo "slurm-batch: $list: cannot be read" >&2
  exit 2
fi
if [[ $tool != */* ]] && ! tool=$(command -v "$tool"); then
  echo "slurm-batch: no vuveza-overlay on PATH; give --tool PROGRAM" >&2
  exit 2
fi
list=$(realpath "$list")
tool=$(realpath "$tool")
mkdir -p "$outdir/reports"
outdir=$(realpath "$outdir")

# Every path goes to the task as an argument of its own: sbatch hands them to the script as its
# arguments, and the script to the tool.
status=0
sbatch --wait --array="1-$shards" --job-name=vuveza-overlay \
  --output="$outdir/reports/shard-%a-of-$shards.log" "${sbatch_arguments[@]}" \
  "$here/slurm-shard.sh" "$tool" "$list" "$outdir" "$shards" "${null[@]}" -- "$@" \
  || status=$?

reports=()
for ((k = 1; k <= shards; k++)); do
  report="$outdir/reports/shard-$k-of-$shards.jsonl"
  [[ -e $report ]] && reports+=("$report")
done
python3 "$here/merge-reports.py" "${null[@]}" "$list" "$outdir/report.jsonl" "${reports[@]}" \
  || { ((status != 0)) || status=1; }
exit "$status"
