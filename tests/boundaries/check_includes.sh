#!/usr/bin/env bash
# The kernel, the auxiliary library, the save-dialog helper and the installer reach the host, the
# PDF objects and the window adapters only through include/vel/ and the object registry. A
# compiler would accept a path into another folder, so this check refuses it.
#   check_includes.sh SOURCE_ROOT
set -uo pipefail
root=${1:?source root}
status=0
for dir in VelCore VelAid VelSaver Setup; do
  [[ -d "$root/$dir" ]] || continue
  while IFS= read -r hit; do
    echo "boundary: $hit" >&2
    status=1
  done < <(grep -rnE --include='*.cpp' --include='*.h' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](host/|pdf/|platform/|VelMain/|X11/|FL/|cairo|qpdf/|ghostscript/)' \
    "$root/$dir")
done
if [[ $status -eq 0 ]]; then echo "boundaries: includes kept"; fi
exit $status
