#!/usr/bin/env bash
# An archive of drawings plotted to PDF by one process and by worker processes (`-j`): twelve
# generated drawings (eight of 6 x 200 and four of 40 x 2,000 entities, each under its own name),
# `velora plot --pdf-mode 1` with -j 1, 2 and 0 (one worker per core), timed with hyperfine, then
# the CPU use and largest process of each. The load average is shown: on a busy machine the wall
# times say little.
# usage: bench/archive_plot.sh [BUILD_DIR]   (default build; needs hyperfine)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
velora=$build/bin/velora
archive=/tmp/vel_archive
small=/tmp/vel_batch_6x200.dxf
mid=/tmp/vel_batch_40x2000.dxf
[ -f "$small" ] || /usr/bin/python3 "$here/make_frames_dxf.py" 6 200 "$small"
[ -f "$mid" ] || /usr/bin/python3 "$here/make_frames_dxf.py" 40 2000 "$mid"
mkdir -p "$archive"
for i in 1 2 3 4 5 6 7 8; do cp -n "$small" "$archive/small_$i.dxf"; done
for i in 1 2 3 4; do cp -n "$mid" "$archive/mid_$i.dxf"; done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "== $(ls "$archive" | wc -l) drawings, $(du -sm "$archive" | cut -f1) MB, $(nproc) cores; load$(uptime | sed 's/.*load average//')"
hyperfine --runs 3 --warmup 1 --prepare "rm -rf $out/pdf" -L jobs 1,2,0 \
  "$velora plot -j {jobs} --pdf-mode 1 --out $out/pdf $archive"
for jobs in 1 2 0; do
  rm -rf "$out/pdf"
  /usr/bin/time -f "-j $jobs: %e s wall, %U s user + %S s system, %P CPU, largest process %M KB" \
    "$velora" plot -j "$jobs" --pdf-mode 1 --out "$out/pdf" "$archive" >/dev/null
done
echo "load$(uptime | sed 's/.*load average//')"
