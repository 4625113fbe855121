#!/usr/bin/env bash
# scripts/slurm-batch.sh on a real Slurm: a single-node cluster made for the test in a
# temporary folder (its own munge key and daemon, slurmctld and slurmd on localhost at ports of
# their own, proctrack/linuxproc, task/none), a 4-task job array over a few hundred files
# (pydicom's, and copies under names a shell would take apart), and then every input must have
# exactly one image and one line in the merged report, every shard its part. The daemons are
# stopped at the end whatever happens, and nothing of the test is left running.
#
# usage: slurm_job_array.sh TOOL SOURCE-DIR PYDICOM-DATA REQUIRE
#   REQUIRE 1: a machine without Slurm, munge or root fails the test (the test command);
#   0: it is skipped (exit 77)
set -euo pipefail
tool=$1 source=$2 pydicom=$3 require=$4

skip() {
  echo "skipped: $*"
  ((require)) && exit 1
  exit 77
}
((EUID == 0)) || skip "munged, slurmctld and slurmd run as root here"
for program in munged slurmctld slurmd sbatch sinfo python3; do
  command -v "$program" >/dev/null || skip "no $program (scripts/setup.sh installs slurm-wlm and munge)"
done
[[ -f $pydicom/test_files/CT_small.dcm ]] || skip "no pydicom test files in $pydicom"

work=$(mktemp -d /tmp/vuveza-slurm-XXXXXXXX)
chmod 755 "$work"
# The daemons' process ids, read from their pid files once they are up.
pids=()
running() { # a process that has not ended (a zombie has, and waits for init to collect it)
  [[ -r /proc/$1/stat ]] && [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) != Z ]]
}
started() { # the pid in file, once the daemon that writes it is up
  for _ in $(seq 100); do
    [[ -s $1 ]] && { pids+=("$(cat "$1")"); return; }
    sleep 0.1
  done
  echo "$1: no daemon wrote it" >&2
  exit 1
}
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do
      running "$pid" || break
      sleep 0.1
    done
    if running "$pid"; then
      echo "process $pid still runs 10 s after SIGTERM; killed" >&2
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap stop EXIT

# munge, with a key of its own and its socket in the work folder.
mkdir -m 755 "$work/munge"
head -c 1024 /dev/urandom >"$work/munge/key"
chmod 400 "$work/munge/key"
socket="$work/munge/socket"
munged --key-file="$work/munge/key" --socket="$socket" --pid-file="$work/munge/pid" \
  --log-file="$work/munge/log" --seed-file="$work/munge/seed" --force
started "$work/munge/pid"

# Two free ports on the loopback, as the system hands them out.
read -r control daemon < <(python3 -c '
import socket
ports = []
for _ in range(2):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); ports.append(s)
print(*[s.getsockname()[1] for s in ports])')
mkdir -p "$work/state" "$work/spool" "$work/log"
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=vuveza$$
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$control
SlurmdPort=$daemon
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
MailProg=/bin/true
NodeName=localhost NodeAddr=127.0.0.1 CPUs=8 State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -f "$SLURM_CONF"
started "$work/slurmctld.pid"
slurmd -f "$SLURM_CONF" -N localhost
started "$work/slurmd.pid"
for _ in $(seq 300); do
  [[ $(sinfo -h -o %T 2>/dev/null) == idle ]] && break
  sleep 0.1
done
[[ $(sinfo -h -o %T) == idle ]] || { tail -20 "$work/log/"*; echo "the node never came up" >&2; exit 1; }

# A few hundred inputs: pydicom's test files, and copies of CT_small and MR_small in folders of
# their own under names that repeat, hold blanks, quotes, a newline and what a shell would run.
inputs="$work/inputs"
mkdir -p "$inputs"
find "$pydicom/test_files" -maxdepth 1 -name '*.dcm' -print0 >"$work/list"
for i in $(seq 1 240); do
  folder="$inputs/$((i % 60))"
  mkdir -p "$folder"
  case $((i % 4)) in
  0) name="IM$i.dcm" ;;
  1) name="\$(touch pwned) $i.dcm" ;;
  2) name=$(printf 'with "quotes" and\na newline %s.dcm' "$i") ;;
  3) folder="$inputs/copy $i" name=CT_small.dcm && mkdir -p "$folder" ;;
  esac
  if ((i % 2)); then source_file=MR_small.dcm; else source_file=CT_small.dcm; fi
  cp "$pydicom/test_files/$source_file" "$folder/$name"
  printf '%s\0' "$folder/$name" >>"$work/list"
done

out="$work/out"
status=0
(cd "$work" && bash "$source/scripts/slurm-batch.sh" --null --tool "$tool" \
  --sbatch --cpus-per-task=2 "$work/list" "$out" 4 -- --size 96x96 -q) || status=$?

python3 - "$work/list" "$out" "$status" <<'EOF'
import base64, collections, json, os, sys
list_path, out, status = sys.argv[1], sys.argv[2], int(sys.argv[3])
entries = [e for e in open(list_path, "rb").read().split(b"\0") if e]
def name(line, key):
    return base64.b64decode(line[key + "Bytes"]) if key + "Bytes" in line else (
        line[key].encode() if line[key] is not None else None)
def lines(path):
    return [json.loads(raw) for raw in open(path, "rb")]
problems = []
merged = lines(os.path.join(out, "report.jsonl"))
files = collections.Counter(name(line, "file") for line in merged)
for entry in entries:
    if files[entry] != 1:
        problems.append(f"{entry!r}: {files[entry]} lines in the merged report")
outputs = [name(line, "output") for line in merged if line["status"] == "ok"]
if len(set(outputs)) != len(outputs):
    problems.append("two inputs have one output")
failed = [line for line in merged if line["status"] != "ok"]
for line in merged:
    if line["status"] == "ok" and not os.path.isfile(name(line, "output")):
        problems.append(f"{line['file']}: no image")
images = [os.path.join(d, f) for d, _, fs in os.walk(out) for f in fs if f.endswith(".png")]
if len(images) != len(outputs):
    problems.append(f"{len(images)} images for {len(outputs)} ok lines")
shards = [lines(os.path.join(out, "reports", f"shard-{k}-of-4.jsonl")) for k in range(1, 5)]
if sorted(name(l, "file") for shard in shards for l in shard) != sorted(entries):
    problems.append("the shards' reports do not hold every input once")
if any(len(shard) < len(entries) // 8 for shard in shards):
    problems.append(f"uneven shards: {[len(s) for s in shards]}")
# Only pydicom's files that cannot be drawn fail, and the script says so by its status.
if any("/inputs/" in line["file"] for line in failed):
    problems.append("a copy failed: " + next(l["file"] for l in failed if "/inputs/" in l["file"]))
if status != (1 if failed else 0):
    problems.append(f"slurm-batch.sh exited {status} with {len(failed)} failed")
print(f"{len(entries)} inputs, {len(outputs)} images, {len(failed)} failed (pydicom's own), "
      f"shards of {[len(s) for s in shards]}")
for problem in problems:
    print("problem:", problem)
sys.exit(1 if problems else 0)
EOF
if [[ -n $(find "$work" -name pwned) ]]; then
  echo "a name was run by a shell" >&2
  exit 1
fi
echo "slurm job array: every input has its image and its one line"
