#!/usr/bin/env bash
# The whole batch plot, `velora plot` in PDF modes 0 and 1, on generated drawings of 6 x 200,
# 40 x 2,000 and 200 x 5,000 entities, each beside its rendering limit (every frame plotted to its
# plot file from the drawing already read: no reading, conversion or merge), with the time of its
# stages and the peer pipelines of ../shared/peers on the same drawings. The load average is shown
# with each drawing: on a busy machine the wall times say little.
# usage: bench/batch_plot.sh [BUILD_DIR]   (default build; scripts/bootstrap --bench installs the peers)
# VEL_BENCH_PEERS=0 skips the peers; VEL_BENCH_SIZES="small mid big" picks drawings.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
peers=$root/../shared/peers
velora=$build/bin/velora
declare -A shapes=([small]="6 200" [mid]="40 2000" [big]="200 5000")
sizes=${VEL_BENCH_SIZES:-"small mid big"}

measure() {  # label, command...: wall time, peak memory and CPU use (200 %: both cores) of one run
  local label=$1
  shift
  local log
  log=$(mktemp)
  /usr/bin/time -v "$@" >/dev/null 2>"$log"
  local status=$?
  awk -v label="$label" -v status="$status" '
    /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); s = (n == 3) ? t[1] * 3600 + t[2] * 60 + t[3] : t[1] * 60 + t[2] }
    /Maximum resident/ { mb = $6 / 1024 }
    /Percent of CPU/ { cpu = $NF }
    END { printf "%-44s %8.2f s %8.0f MB %6s CPU%s\n", label, s, mb, cpu, status ? "  (exit " status ")" : "" }' "$log"
  rm -f "$log"
}

files=()
for size in $sizes; do
  read -r frames entities <<<"${shapes[$size]}"
  f=/tmp/vel_batch_${frames}x${entities}.dxf
  [ -f "$f" ] || /usr/bin/python3 "$here/make_frames_dxf.py" "$frames" "$entities" "$f"
  files+=("$f")
done

for f in "${files[@]}"; do
  frames=$("$velora" frames --json "$f" | grep -o '"index"' | wc -l)
  echo "== $f: $((($(stat -c %s "$f") + 524288) / 1048576)) MB, $frames frames; load$(uptime | sed 's/.*load average//')"
  for mode in 0 1; do
    out=$(mktemp -d)
    measure "velora plot --pdf-mode $mode" "$velora" plot --pdf-mode "$mode" --out "$out" "$f"
    rm -rf "$out"
  done
  VEL_BENCH_PLOT_DXF="$f" "$build/bin/batch_stages_bench" --benchmark_filter='^render_limit' \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"?render_limit/ { printf "%-44s %8.2f s  (CPU %.2f s)\n", "rendering limit (loaded, no conversion)", $3 / 1000, $4 / 1000 }'
done

echo "== stages of one PDF frame (middle frame), Google Benchmark"
VEL_BENCH_PLOT_DXF="${files[*]}" "$build/bin/batch_stages_bench" --benchmark_min_time=0.5 \
  --benchmark_filter='^(render_to|convert|merge)' 2>&1 |
  grep -E "^(render|convert|merge)"

[ "${VEL_BENCH_PEERS:-1}" = 0 ] && exit 0
for f in "${files[@]}"; do
  size=$(stat -c %s "$f")
  echo "== peers on $f"
  if [ "$size" -lt 50000000 ] && /usr/bin/python3 -c "import matplotlib" 2>/dev/null; then
    out=$(mktemp -d)
    measure "ezdxf pipeline (merge all)" /usr/bin/python3 "$peers/ezdxf_plot_frames.py" "$f" \
      --blocks A3a --out-dir "$out" --merge all --cjk-font "WenQuanYi Micro Hei"
    rm -rf "$out"
  fi
  if command -v librecad >/dev/null; then
    out=$(mktemp -d)
    QT_QPA_PLATFORM=offscreen measure "LibreCAD per-frame pipeline" timeout 600 \
      /usr/bin/python3 "$peers/lc_plot_frames.py" "$f" --blocks A3a --out-dir "$out"
    rm -rf "$out"
    out=$(mktemp -d)
    QT_QPA_PLATFORM=offscreen measure "LibreCAD dxf2pdf -a (whole drawing)" timeout 600 \
      librecad dxf2pdf -a -t "$out" "$f"
    rm -rf "$out"
  fi
done
