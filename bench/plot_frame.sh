#!/usr/bin/env bash
# Plotting one frame: Velora's host (PDF and 200 dpi PNG) on generated drawings of 40 and 690
# frames (20 and 250 MB class) and on the sample drawing, beside the peers on the same files:
# ezdxf's drawing add-on (../shared/peers/ezdxf_plot_frames.py, two frames) and LibreCAD's
# whole-drawing dxf2pdf divided by the frame count.
# usage: bench/plot_frame.sh [BUILD_DIR]   (default build; scripts/bootstrap --bench installs the peers)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
peers=$root/../shared/peers
small=/tmp/vel_frames_40.dxf
large=/tmp/vel_frames_690.dxf
sample=$root/examples/frames_r2018_utf8.dxf
[ -f "$small" ] || /usr/bin/python3 "$here/make_frames_dxf.py" 40 2000 "$small"
[ -f "$large" ] || /usr/bin/python3 "$here/make_frames_dxf.py" 690 2000 "$large"

echo "== Velora: one frame (the middle A3a) per PlotToFile, drawing already open"
VEL_BENCH_PLOT_DXF="$sample $small $large" "$build/bin/plot_frame_bench" \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 |
  grep -E "opened|_median"

if /usr/bin/python3 -c "import matplotlib" 2>/dev/null && [ -d "$peers" ]; then
  echo "== ezdxf drawing add-on: two frames of $small"
  out=$(mktemp -d)
  /usr/bin/python3 "$peers/ezdxf_plot_frames.py" "$small" --blocks A3a --out-dir "$out" \
    --limit 2 --merge none --cjk-font "WenQuanYi Micro Hei" >/dev/null 2>&1
  /usr/bin/python3 -c "import json,sys; t=json.load(open('$out/summary.json'))['timings_s']; \
print('load %.2f s, render %.2f s a frame' % (t['load'], t['render'] / 2))"
  rm -rf "$out"
fi

if command -v librecad >/dev/null; then
  for f in "$sample" "$small"; do
    frames=$("$build/bin/velora" frames --json "$f" | grep -o '"index"' | wc -l)
    echo "== LibreCAD dxf2pdf, whole drawing: $f ($frames frames)"
    out=$(mktemp -d)
    start=$(date +%s.%N)
    if (QT_QPA_PLATFORM=offscreen timeout 300 librecad dxf2pdf -a -t "$out" "$f" >/dev/null 2>&1); then
      end=$(date +%s.%N)
      echo "$start $end $frames" | awk '{printf "%.2f s in all, %.3f s a frame\n", $2 - $1, ($2 - $1) / $3}'
    else
      echo "failed (exit $?)"
    fi
    rm -rf "$out"
  done
fi
