#!/usr/bin/env bash
# The PDF printer route under stress: batches of the 25-frame sample plotted through the PDF
# printer on an Xvfb of the script's own, with VelSaver answering every save dialog, optionally
# while busy loops load every core. Each batch is checked: every sheet's PDF there with one page
# (or the merged PDF with one page per sheet), nothing lost, and no hang (a batch that outlives
# its time limit is killed and counted). Not part of scripts/test: it takes minutes.
#
# usage: bench/printer_route_stress.sh [options] [BUILD_DIR]      (default build)
#   -n N       batches (default 20)
#   -r ROUTE   engine   the batch plot turns to the printer itself (no converter), PDF mode 0:
#                       one VelSaver per frame, started by the batch, answers with the frame's file
#              merged   the same in PDF mode 1: the members are merged into one PDF
#              numbered a VelSaver started on a folder numbers every frame's PDF into it; the
#                       frames go to the printer device itself (default engine)
#   -l         load: nice'd busy loops on every core for the whole run
#   -t SECONDS time limit of one batch (default 600)
# Prints one line per batch and totals: batches, frames lost, hangs, seconds per batch.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
batches=20 route=engine load=0 limit=600
while getopts "n:r:lt:" opt; do
  case $opt in
    n) batches=$OPTARG ;;
    r) route=$OPTARG ;;
    l) load=1 ;;
    t) limit=$OPTARG ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=${1:-$root/build}
velora=$build/bin/velora
saver=$build/bin/VelSaver
sample=$root/examples/frames_r2018_utf8.dxf
stem=frames_r2018_utf8
schemes=$root/examples/Date/PlotSet.xml
case $route in engine | merged | numbered) ;; *) echo "unknown route $route" >&2; exit 2 ;; esac
for tool in Xvfb qpdf timeout; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/bootstrap installs it)" >&2; exit 2; }
done
[ -x "$velora" ] && [ -x "$saver" ] || { echo "build velora and VelSaver first ($build)" >&2; exit 2; }

work=$(mktemp -d /tmp/vel-printer-stress.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display nobody else uses.
for n in $(seq 91 140); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
  display=:$n
  break
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X${display#:}" ] || { echo "Xvfb did not start on $display" >&2; exit 1; }

if [ "$load" = 1 ]; then
  for _ in $(seq "$(nproc)"); do
    nice -n 10 sh -c 'while :; do :; done' &
    pids+=($!)
  done
fi

frames=$("$velora" frames --schemes "$schemes" --json "$sample" | grep -o '"index"' | wc -l)
echo "== $route route, $batches batches of $frames frames on $display$([ "$load" = 1 ] && echo ", $(nproc) busy loops")"

pages() { qpdf --show-npages "$1" 2>/dev/null || echo 0; }

lost_total=0 hangs=0 failed=0 seconds_total=0
for b in $(seq "$batches"); do
  dir=$work/b$b
  mkdir -p "$dir/home" "$dir/tmp" "$dir/out" "$dir/numbered"
  env=(HOME="$dir/home" TMP="$dir/tmp" DISPLAY="$display")
  args=(plot --schemes "$schemes" --out "$dir/out")
  case $route in
    engine) env+=(VELORA_NO_PDF_CONVERTER=1) args+=(--pdf-mode 0) ;;
    merged) env+=(VELORA_NO_PDF_CONVERTER=1) args+=(--pdf-mode 1) ;;
    numbered)
      args+=(--pdf-printer "no such printer")
      env DISPLAY="$display" "$saver" "$dir/numbered" </dev/null >"$dir/saver.log" 2>&1 &
      numberer=$!
      ;;
  esac
  start=$(date +%s.%N)
  env "${env[@]}" timeout -k 10 "$limit" "$velora" "${args[@]}" "$sample" </dev/null \
    >"$dir/run.out" 2>"$dir/run.err"
  status=$?
  end=$(date +%s.%N)
  [ "$route" = numbered ] && { kill "$numberer" 2>/dev/null; wait "$numberer" 2>/dev/null; }
  hung=0
  [ "$status" = 124 ] || [ "$status" = 137 ] && hung=1
  lost=0
  case $route in
    engine)
      for i in $(seq "$frames"); do
        f=$(printf '%s/out/%s-%03d.pdf' "$dir" "$stem" "$i")
        [ "$(pages "$f")" = 1 ] || lost=$((lost + 1))
      done ;;
    merged)
      got=$(pages "$dir/out/$stem.pdf")
      lost=$((frames - got)) ;;
    numbered)
      for i in $(seq "$frames"); do
        f=$(printf '%s/numbered/%s-%03d.pdf' "$dir" "$stem" "$i")
        [ "$(pages "$f")" = 1 ] || lost=$((lost + 1))
      done ;;
  esac
  took=$(echo "$end - $start" | bc)
  printf 'batch %2d: exit %3s  %2d of %d frames lost%s  %6.1f s\n' "$b" "$status" "$lost" \
    "$frames" "$([ $hung = 1 ] && echo ', HUNG')" "$took"
  if [ "$lost" -gt 0 ] || [ "$status" != 0 ]; then
    failed=$((failed + 1))
    sed 's/^/    /' "$dir/run.err" | grep -v '^ *$' | tail -5
  fi
  lost_total=$((lost_total + lost))
  hangs=$((hangs + hung))
  seconds_total=$(echo "$seconds_total + $took" | bc)
  rm -rf "$dir"
done
printf '== %d batches, %d frames lost, %d hangs, %d batches not clean, %.1f s per batch; load%s\n' \
  "$batches" "$lost_total" "$hangs" "$failed" "$(echo "$seconds_total / $batches" | bc -l)" \
  "$(uptime | sed 's/.*load average//')"
[ "$lost_total" = 0 ] && [ "$hangs" = 0 ] && [ "$failed" = 0 ]
