#!/usr/bin/env bash
# Reading 1, 10 and 100 MB drawings and the 181 MB drawing of 200 frames x 5,000 entities: our
# reader beside the plain line-pair floor and ezdxf. Both of ours also run with the heap on huge
# pages, as velora reads a drawing of 4 MB or more (glibc's tunable; see the README).
# usage: bench/dxf_read.sh [BUILD_DIR]   (default build-dxf; needs hyperfine, /usr/bin/python3 with ezdxf)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-dxf}
tool=$build/bin/dxf_read_tool
sizes=${VEL_BENCH_SIZES:-"1 10 100 181"}
files=()
for mb in $sizes; do
  if [ "$mb" = 181 ]; then
    f=/tmp/vel_batch_200x5000.dxf
    [ -f "$f" ] || /usr/bin/python3 "$here/make_frames_dxf.py" 200 5000 "$f"
  else
    f=/tmp/vel_bench_${mb}mb.dxf
    [ -f "$f" ] || /usr/bin/python3 "$here/make_big_dxf.py" "$mb" "$f"
  fi
  files+=("$f")
done
huge="env GLIBC_TUNABLES=glibc.malloc.hugetlb=1"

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
  [ "$size" -gt 50000000 ] && runs=3 && warm=0
  # ezdxf takes over a minute and gigabytes past 150 MB; the 100 MB file shows it.
  ezdxf=("/usr/bin/python3 -c \"import ezdxf; ezdxf.readfile('$f')\"")
  [ "$size" -gt 150000000 ] && ezdxf=()
  hyperfine -N --warmup "$warm" --runs "$runs" --export-json "/tmp/vel_bench_$(basename "$f").json" \
    "$tool --plain $f" "$tool --reader $f" "$huge $tool --plain $f" "$huge $tool --reader $f" \
    "${ezdxf[@]}" | grep -E "Time|±|faster|Benchmark|than"
  echo -n "peak memory MB: plain $(peak "$tool" --plain "$f"), reader $(peak "$tool" --reader "$f")"
  echo -n ", reader on huge pages $(peak $huge "$tool" --reader "$f")"
  [ ${#ezdxf[@]} = 0 ] || echo -n ", ezdxf $(peak /usr/bin/python3 -c "import ezdxf; ezdxf.readfile('$f')")"
  echo
done
