#!/usr/bin/python3
"""The host reads as many model-space entities of each kind as ezdxf does.

usage: ezdxf_counts_check.py PLOT_EXTENTS DRAWING...   (exit 77 when ezdxf is missing)
"""
import collections
import subprocess
import sys

try:
    import ezdxf
except ImportError:
    print("ezdxf is not installed: skipped")
    sys.exit(77)

tool, drawings = sys.argv[1], sys.argv[2:]
ours = collections.defaultdict(collections.Counter)
out = subprocess.run([tool, "--counts", *drawings], check=True, capture_output=True, text=True)
for line in out.stdout.splitlines():
    path, kind, n = line.rsplit(" ", 2)
    ours[path][kind] = int(n)
failed = False
for path in drawings:
    theirs = collections.Counter(e.dxftype() for e in ezdxf.readfile(path).modelspace())
    if theirs != ours[path]:
        failed = True
        print(f"{path}: ezdxf {dict(theirs)}\n  host  {dict(ours[path])}")
print("different counts" if failed else f"{len(drawings)} drawings: counts agree")
sys.exit(1 if failed else 0)
