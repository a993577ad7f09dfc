#!/usr/bin/env bash
# No unit test, nor the kernel or the host library, links a window toolkit or Xlib directly:
# those belong to the adapters that programs choose in main.
#   check_links.sh BINARY...
set -uo pipefail
status=0
for binary in "$@"; do
  if readelf -d "$binary" | grep -E 'NEEDED.*\[(libX11|libfltk)[^]]*\]' >/dev/null; then
    echo "links a window library: $binary" >&2
    readelf -d "$binary" | grep -E 'NEEDED.*(libX11|libfltk)' >&2
    status=1
  fi
done
if [[ $status -eq 0 ]]; then echo "boundaries: $# binaries link no window library"; fi
exit $status
