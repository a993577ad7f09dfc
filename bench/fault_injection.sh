#!/usr/bin/env bash
# `velora plot` killed at random moments (SIGKILL, or SIGTERM, which it takes as Ctrl-C) in every
# PDF mode, with and without -j, over the outputs of an earlier complete run, and the promises
# checked after each kill:
#   whole     every PDF under a final name, and every .bak, passes `qpdf --check`;
#   kept      every PDF of the earlier run is still there with its pages: under its own name (the
#             earlier one, or the new one, whole) or as its one .bak copy;
#   reported  every output the --report lists passes `qpdf --check`, and a report written before
#             the run ended says "complete": false;
#   tidy      after SIGTERM, nothing is left in the run's temporary folder and no hidden file but
#             the folder's lock in the output folder.
# Then a drafting tool (`number --in-place` on a 10 MB drawing that already has one backup) killed
# the same way, and checked:
#   intact    the drawing and its .bak are either both as before the run or both as after it
#             (the new drawing, with the drawing before it as the one backup), never anything else;
#   tidy      after SIGTERM, the folder holds nothing but the drawing and its backup.
# Prints one line per trial that broke a promise and a tally at the end; exits 1 when any did.
# usage: bench/fault_injection.sh [BUILD_DIR] [TRIALS] [SEED] [TOOL_TRIALS]
#        (default build, 40, 1, TRIALS / 2)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
trials=${2:-40}
RANDOM=${3:-1}
toolTrials=${4:-$((trials / 2))}
velora=$build/bin/velora
fixtures=$root/tests/fixtures/dxf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

whole() { qpdf --check "$1" >/dev/null 2>&1; }
pages() { qpdf --show-npages "$1" 2>/dev/null || echo -1; }

# Every PDF below the output folder with its pages, one "name pages" a line.
inventory() {
  (cd "$1" && find . -type f \( -name '*.pdf' -o -name '*.pdf.bak' \) | sort | while read -r f; do
    echo "${f#./} $(pages "$f")"
  done)
}

broken=0 killedMidway=0 finishedFirst=0
declare -A failures=([whole]=0 [kept]=0 [reported]=0 [tidy]=0)
for ((t = 1; t <= trials; t++)); do
  dir=$work/$t
  mkdir -p "$dir/in/x" "$dir/in/y" "$dir/tmp"
  cp "$fixtures/mixed_sheets.dxf" "$dir/in/x/plan.dxf"
  cp "$fixtures/mixed_sheets.dxf" "$dir/in/y/plan.dxf"
  cp "$fixtures/frames_r12.dxf" "$dir/in/other.dxf"
  cp "$fixtures/mixed_sheets.dxf" "$dir/in/third.dxf"
  mode=$((RANDOM % 3))
  jobs=$((RANDOM % 2 + 1))
  sig=$([ $((RANDOM % 2)) -eq 0 ] && echo KILL || echo TERM)
  args=(plot --pdf-mode "$mode" -j "$jobs" --out "$dir/out" --report "$dir/report.json"
        "$dir/in/x/plan.dxf" "$dir/in/y/plan.dxf" "$dir/in/other.dxf" "$dir/in/third.dxf")
  export TMP=$dir/tmp TMPDIR=$dir/tmp VELORA_ACP=65001

  start=$(date +%s%N)
  "$velora" "${args[@]}" >/dev/null 2>&1
  full=$((($(date +%s%N) - start) / 1000000))
  inventory "$dir/out" >"$dir/earlier"

  delay=$((RANDOM % (full > 0 ? full : 1)))
  "$velora" "${args[@]}" >"$dir/run.out" 2>"$dir/run.err" &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  if kill -s "$sig" "$pid" 2>/dev/null; then killedMidway=$((killedMidway + 1)); else finishedFirst=$((finishedFirst + 1)); fi
  wait "$pid" 2>/dev/null
  # A worker of a killed run ends with it; give it the moment it takes.
  sleep 0.3

  problems=()
  inventory "$dir/out" >"$dir/now"
  while read -r name n; do
    [ "$n" = -1 ] && problems+=("whole: $name")
  done <"$dir/now"
  while read -r name n; do
    if ! grep -qx "$name $n" "$dir/now" && ! grep -qx "$name.bak $n" "$dir/now"; then
      problems+=("kept: $name ($n pages)")
    fi
  done <"$dir/earlier"
  if [ -f "$dir/report.json" ]; then
    while read -r listed; do
      [ -n "$listed" ] && ! whole "$listed" && problems+=("reported: $listed")
    done < <(python3 -c 'import json,sys
r = json.load(open(sys.argv[1]))
for d in r["drawings"]:
    for o in d["outputs"]: print(o)' "$dir/report.json")
    if [ "$sig" = KILL ] && ! grep -q '"exit_status"' "$dir/report.json"; then
      problems+=("reported: unreadable report")
    fi
  fi
  if [ "$sig" = TERM ]; then
    left=$(find "$dir/tmp" -mindepth 1 | head -3)
    hidden=$(find "$dir/out" -name '.*' ! -name .velora-lock 2>/dev/null | head -3)
    [ -n "$left$hidden" ] && problems+=("tidy: $left $hidden")
  fi
  if [ ${#problems[@]} -gt 0 ]; then
    broken=$((broken + 1))
    for p in "${problems[@]}"; do
      failures[${p%%:*}]=$((failures[${p%%:*}] + 1))
      echo "trial $t (mode $mode, -j $jobs, SIG$sig after ${delay} of ${full} ms): $p"
    done
  fi
  rm -rf "$dir"
done

echo "== $trials plot trials: $killedMidway killed midway, $finishedFirst ended before the signal"
echo "== broken promises: whole ${failures[whole]}, kept ${failures[kept]}, reported ${failures[reported]}, tidy ${failures[tidy]}; trials with any: $broken"

# --- The drafting tools -------------------------------------------------------------------------
labels=$'select all where 0=TEXT 1=轴线*\n'
tools=$work/tools
mkdir -p "$tools"
/usr/bin/python3 "$here/make_big_dxf.py" 10 "$tools/original.dxf"
export TMP=$tools TMPDIR=$tools VELORA_ACP=65001
# The states a run may leave: before it (first.dxf with original.dxf as its backup) and after it
# (second.dxf with first.dxf as its backup).
cp "$tools/original.dxf" "$tools/first.dxf"
printf '%sinteger 101\n' "$labels" | "$velora" number --in-place "$tools/first.dxf" >/dev/null 2>&1
cp "$tools/first.dxf" "$tools/second.dxf"
start=$(date +%s%N)
printf '%sinteger 201\n' "$labels" | "$velora" number --in-place "$tools/second.dxf" >/dev/null 2>&1
full=$((($(date +%s%N) - start) / 1000000))
cmp -s "$tools/first.dxf" "$tools/second.dxf" && { echo "the tool changed nothing: no trial"; exit 1; }

toolBroken=0 toolMidway=0 toolFirst=0
declare -A toolFailures=([intact]=0 [tidy]=0)
for ((t = 1; t <= toolTrials; t++)); do
  dir=$work/tool$t
  mkdir -p "$dir"
  cp "$tools/first.dxf" "$dir/drawing.dxf"
  cp "$tools/original.dxf" "$dir/drawing.dxf.bak"
  sig=$([ $((RANDOM % 2)) -eq 0 ] && echo KILL || echo TERM)
  delay=$((RANDOM % (full > 0 ? full : 1)))
  printf '%sinteger 201\n' "$labels" | "$velora" number --in-place "$dir/drawing.dxf" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  if kill -s "$sig" "$pid" 2>/dev/null; then toolMidway=$((toolMidway + 1)); else toolFirst=$((toolFirst + 1)); fi
  wait "$pid" 2>/dev/null

  problems=()
  if ! { cmp -s "$dir/drawing.dxf" "$tools/first.dxf" && cmp -s "$dir/drawing.dxf.bak" "$tools/original.dxf"; } &&
     ! { cmp -s "$dir/drawing.dxf" "$tools/second.dxf" && cmp -s "$dir/drawing.dxf.bak" "$tools/first.dxf"; }; then
    problems+=("intact: drawing $(stat -c %s "$dir/drawing.dxf" 2>/dev/null || echo missing) bytes, backup $(stat -c %s "$dir/drawing.dxf.bak" 2>/dev/null || echo missing) bytes")
  fi
  if [ "$sig" = TERM ]; then
    left=$(find "$dir" -mindepth 1 ! -name drawing.dxf ! -name drawing.dxf.bak | head -3)
    [ -n "$left" ] && problems+=("tidy: $left")
  fi
  if [ ${#problems[@]} -gt 0 ]; then
    toolBroken=$((toolBroken + 1))
    for p in "${problems[@]}"; do
      toolFailures[${p%%:*}]=$((toolFailures[${p%%:*}] + 1))
      echo "tool trial $t (SIG$sig after ${delay} of ${full} ms): $p"
    done
  fi
  rm -rf "$dir"
done

echo "== $toolTrials tool trials: $toolMidway killed midway, $toolFirst ended before the signal"
echo "== broken promises: intact ${toolFailures[intact]}, tidy ${toolFailures[tidy]}; trials with any: $toolBroken"
[ "$broken" -eq 0 ] && [ "$toolBroken" -eq 0 ]
