#!/usr/bin/env bash
# Reading 1, 10 and 100 MB drawings: our reader beside the plain line-pair floor and ezdxf.
# usage: bench/dxf_read.sh [BUILD_DIR]   (default build-dxf; needs hyperfine, /usr/bin/python3 with ezdxf)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-dxf}
tool=$build/bin/dxf_read_tool
sizes=${VEL_BENCH_SIZES:-"1 10 100"}
files=()
for mb in $sizes; do
  f=/tmp/vel_bench_${mb}mb.dxf
  [ -f "$f" ] || /usr/bin/python3 "$here/make_big_dxf.py" "$mb" "$f"
  files+=("$f")
done

echo "== in-memory throughput (Google Benchmark)"
VEL_BENCH_DXF="${files[*]}" "$build/bin/dxf_read_bench" --benchmark_min_time=0.5 \
  --benchmark_counters_tabular=true

peak() {  # peak resident memory in MB of a command
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ {printf "%.0f", $6 / 1024}'
}

echo "== whole process, file to result"
for f in "${files[@]}"; do
  size=$(stat -c %s "$f")
  echo "-- $f ($((size / 1048576)) MB)"
  runs=5
  warm=1
  [ "$size" -gt 50000000 ] && runs=2 && warm=0
  hyperfine -N --warmup "$warm" --runs "$runs" --export-json "/tmp/vel_bench_$(basename "$f").json" \
    "$tool --plain $f" "$tool --reader $f" \
    "/usr/bin/python3 -c \"import ezdxf; ezdxf.readfile('$f')\"" | grep -E "Time|±|faster|Benchmark|than"
  echo "peak memory MB: plain $(peak "$tool" --plain "$f"), reader $(peak "$tool" --reader "$f"), ezdxf $(peak /usr/bin/python3 -c "import ezdxf; ezdxf.readfile('$f')")"
done
