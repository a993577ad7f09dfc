#!/usr/bin/env bash
# Reading each sample DWG beside the DXF the CAD program saved from the same drawing: time (hyperfine
# when present, else the mean of ten runs) and peak resident memory of one whole read.
# usage: bench/dwg_read.sh [BUILD_DIR]   (default build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool=$build/bin/dwg_read_tool
samples=$here/../tests/fixtures/dwg
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

peak() {  # peak resident memory in MB of a command
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ {printf "%.1f", $6 / 1024}'
}
mean_ms() {  # mean wall time of ten runs in milliseconds
  local start end
  start=$(date +%s%N)
  for _ in 1 2 3 4 5 6 7 8 9 10; do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / 10000000))
}

printf "%-8s %10s %10s %10s %10s\n" version "DWG ms" "DXF ms" "DWG MB" "DXF MB"
for dwg in "$samples"/sample_AC10*.dwg; do
  v=$(basename "$dwg" .dwg)
  twin=$samples/${v}_ascii.dxf.gz
  [ -f "$twin" ] || continue
  gunzip -c "$twin" >"$tmp/$v.dxf"
  printf "%-8s %10s %10s %10s %10s\n" "${v#sample_}" "$(mean_ms "$tool" "$dwg")" \
    "$(mean_ms "$tool" "$tmp/$v.dxf")" "$(peak "$tool" "$dwg")" "$(peak "$tool" "$tmp/$v.dxf")"
done
