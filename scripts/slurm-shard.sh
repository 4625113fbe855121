#!/usr/bin/env bash
# One task of scripts/slurm-batch.sh's job array: shard SLURM_ARRAY_TASK_ID of N of the list.
# usage (by sbatch): slurm-shard.sh TOOL LIST OUTDIR N [--null] -- [OPTION...]
#SBATCH --requeue
set -euo pipefail
tool=$1 list=$2 outdir=$3 shards=$4
shift 4
null=()
if [[ ${1-} == --null ]]; then null=(--null); shift; fi
if [[ ${1-} == -- ]]; then shift; fi
shard=${SLURM_ARRAY_TASK_ID:?"not a task of a Slurm job array"}
report="$outdir/reports/shard-$shard-of-$shards.jsonl"
# As many jobs as the task was given processors, when it was given a number; the tool's own
# default (its affinity and cgroup) otherwise. An OPTION -j given later wins.
jobs=()
if [[ -n ${SLURM_CPUS_PER_TASK-} ]]; then jobs=(-j "$SLURM_CPUS_PER_TASK"); fi
exec "$tool" --files-from "$list" "${null[@]}" -d "$outdir" --shard "$shard/$shards" \
  --report "$report" --resume "$report" "${jobs[@]}" "$@"
