#!/usr/bin/env bash
# The kernel, the auxiliary library, the save-dialog helper and the installer reach the host, the
# PDF objects and the window toolkits only through include/vel/ and the object registry. A
# compiler would accept a path into another folder, so this check refuses it. The window adapters
# (vel/platform/x11/, vel/platform/fltk/) are chosen by a program in its main.cpp alone.
#   check_includes.sh SOURCE_ROOT
set -uo pipefail
root=${1:?source root}
status=0
refuse() {  # pattern, files...
  local pattern=$1
  shift
  [[ $# -gt 0 ]] || return
  while IFS= read -r hit; do
    echo "boundary: $hit" >&2
    status=1
  done < <(grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$@")
}
internal='host/|pdf/|platform/|VelMain/|X11/|FL/|cairo|qpdf/|ghostscript/'
adapters='vel/platform/(x11|fltk)/'
for dir in VelCore VelAid VelSaver Setup; do
  [[ -d "$root/$dir" ]] || continue
  mapfile -t sources < <(find "$root/$dir" -name '*.cpp' -o -name '*.h')
  refuse "$internal" "${sources[@]}"
  mapfile -t notMain < <(printf '%s\n' "${sources[@]}" | grep -v '/main\.cpp$')
  refuse "$adapters" "${notMain[@]}"
done
if [[ $status -eq 0 ]]; then echo "boundaries: includes kept"; fi
exit $status
