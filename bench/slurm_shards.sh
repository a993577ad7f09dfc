#!/usr/bin/env bash
# examples/cluster/slurm_array.sbatch end to end on a real one-node Slurm cluster on this machine:
# installs Slurm and munge (scripts/bootstrap --cluster), starts a controller and a node in a
# folder of its own, plots an archive of 20 drawings (copies of examples/*.dxf under distinct
# names and sub-folders) as an array job of 4 tasks, checks from the reports and the output files
# that every drawing was plotted exactly once, and stops the daemons by their pid files.
# Needs root (munge's key, the daemons). Not part of scripts/test.
# usage: bench/slurm_shards.sh [BUILD_DIR]   (default build)
# VEL_KEEP=1 keeps the folder (logs, reports, outputs) afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
velora=$build/bin/velora
tasks=4
drawings=20
[ -x "$velora" ] || { echo "slurm_shards: no $velora; build first" >&2; exit 1; }
((EUID == 0)) || { echo "slurm_shards: run as root (munge key, Slurm daemons)" >&2; exit 1; }

"$root/scripts/bootstrap" --cluster

work=$(mktemp -d /tmp/velora-slurm-XXXXXX)
started_munged=""
stop() {
  set +e
  if [ -n "${SLURM_CONF:-}" ] && [ -f "$work/slurmctld.pid" ]; then
    scancel --quiet --user=root 2>/dev/null
  fi
  for pidfile in "$work/slurmd.pid" "$work/slurmctld.pid" $started_munged; do
    [ -f "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  done
  if [ "${VEL_KEEP:-0}" = 1 ]; then echo "slurm_shards: kept $work"; else rm -rf "$work"; fi
}
trap stop EXIT

# munge: a key, its run folder, and a daemon unless one already answers.
if ! munge -n 2>/dev/null | unmunge >/dev/null 2>&1; then
  if [ ! -f /etc/munge/munge.key ]; then
    install -d -o munge -g munge -m 700 /etc/munge
    head -c 1024 /dev/urandom >/etc/munge/munge.key
    chown munge:munge /etc/munge/munge.key
    chmod 400 /etc/munge/munge.key
  fi
  install -d -o munge -g munge -m 755 /run/munge
  munged --force 2>/dev/null || true
  started_munged=/run/munge/munged.pid
  for _ in $(seq 50); do munge -n 2>/dev/null | unmunge >/dev/null 2>&1 && break; sleep 0.2; done
fi
munge -n | unmunge | grep -q Success || { echo "slurm_shards: munge does not work" >&2; exit 1; }

host=$(hostname -s)
mkdir -p "$work/state" "$work/spool" "$work/logs"
cat >"$work/slurm.conf" <<CONF
ClusterName=vel
SlurmctldHost=$host
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/ctld.log
SlurmdLogFile=$work/d.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
NodeName=$host CPUs=$(nproc) State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
slurmctld -f "$SLURM_CONF"
slurmd -f "$SLURM_CONF"
for _ in $(seq 60); do
  [ "$(sinfo -h -o %T 2>/dev/null)" = idle ] && break
  sleep 1
done
echo "slurm_shards: node $(sinfo -h -o '%N %T %c CPUs')"
[ "$(sinfo -h -o %T)" = idle ] || { echo "slurm_shards: the node did not come up" >&2; exit 1; }

# The archive: the samples again and again, in sub-folders, each copy a name of its own.
samples=("$root"/examples/*.dxf)
for ((i = 0; i < drawings; ++i)); do
  folder=$work/archive/project-$((i % 3))/part-$((i % 2))
  mkdir -p "$folder"
  cp "${samples[i % ${#samples[@]}]}" "$folder/drawing-$(printf %02d "$i").dxf"
done

start=$(date +%s)
job=$(cd "$work/logs" && VELORA=$velora sbatch --parsable --array=0-$((tasks - 1)) \
  -o "$work/logs/%A_%a.out" "$root/examples/cluster/slurm_array.sbatch" \
  "$work/archive" "$work/out" "$work/reports" --pdf-mode 1)
echo "slurm_shards: job $job, $tasks tasks over $drawings drawings"
while [ -n "$(squeue -h -j "$job" 2>/dev/null)" ]; do sleep 2; done
echo "slurm_shards: all tasks over after $(($(date +%s) - start)) s"
for log in "$work"/logs/*.out; do
  echo "--- $(basename "$log")"
  cat "$log"
done

# Every drawing in exactly one report, plotted, its one PDF there; no PDF written twice (a
# second write would have left a .bak copy).
/usr/bin/python3 - "$work" "$tasks" "$drawings" <<'CHECK'
import json, os, sys
work, tasks, drawings = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
archive = os.path.join(work, "archive")
expected = sorted(os.path.join(d, f) for d, _, fs in os.walk(archive) for f in fs)
seen, problems = [], []
for i in range(tasks):
    path = os.path.join(work, "reports", f"shard-{i}.json")
    if not os.path.exists(path):
        problems.append(f"no report of shard {i}")
        continue
    report = json.load(open(path))
    if report["shard"] != {"index": i, "count": tasks}:
        problems.append(f"shard-{i}.json is of shard {report['shard']}")
    for d in report["drawings"]:
        seen.append(d["drawing"])
        if d["status"] != "plotted":
            problems.append(f"{d['drawing']}: {d['status']}")
        for o in d["outputs"]:
            if not os.path.isfile(o):
                problems.append(f"{d['drawing']}: its output {o} is missing")
        if len(d["outputs"]) != 1:
            problems.append(f"{d['drawing']}: {len(d['outputs'])} outputs")
    print(f"shard {i}: {report['totals']['plotted']} of {report['totals']['drawings']} plotted, "
          f"{report['totals']['frames']} frames")
for p in expected:
    if seen.count(p) != 1:
        problems.append(f"{p} is in {seen.count(p)} reports")
for p in set(seen) - set(expected):
    problems.append(f"{p} is reported but not in the archive")
outputs = sorted(os.path.join(d, f) for d, _, fs in os.walk(os.path.join(work, "out")) for f in fs)
pdfs = [o for o in outputs if o.endswith(".pdf")]
if len(pdfs) != drawings or len(outputs) != drawings:
    problems.append(f"{len(pdfs)} PDFs and {len(outputs) - len(pdfs)} other files for {drawings} drawings")
for p in expected:
    pdf = os.path.join(work, "out", os.path.relpath(p, archive))[:-4] + ".pdf"
    if pdf not in pdfs:
        problems.append(f"{p}: no {pdf}")
print("\n".join(problems) if problems else
      f"slurm_shards: OK: each of the {drawings} drawings plotted exactly once, {len(pdfs)} PDFs")
sys.exit(1 if problems else 0)
CHECK
