#!/usr/bin/env bash
# The auxiliary library links against no other deliverable, and the kernel does not link it (it
# binds it by name at run time).
#   check_deliverables.sh LIBVELAID LIBVELCORE
set -uo pipefail
aid=${1:?libVelAid.so}
core=${2:?libVelCore.so}
status=0
if readelf -d "$aid" | grep -E 'NEEDED.*\[lib(VelCore|velhost|VelSaver)[^]]*\]' >&2; then
  echo "VelAid links another deliverable: $aid" >&2
  status=1
fi
if readelf -d "$core" | grep -E 'NEEDED.*\[libVelAid[^]]*\]' >&2; then
  echo "the kernel links VelAid instead of binding it: $core" >&2
  status=1
fi
if [[ $status -eq 0 ]]; then echo "boundaries: VelAid stands alone, the kernel binds it by name"; fi
exit $status
