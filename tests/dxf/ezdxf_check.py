#!/usr/bin/python3
"""Checks our DXF output with ezdxf, an independent reader: for each drawing, rewrite it with
dxf_rewrite (changing one attribute), then ezdxf must read it, audit it without errors, and see the
same entity types, block names and attribute values as in the original (the changed one aside).

usage: ezdxf_check.py DXF_REWRITE OUT_DIR DRAWING...   (exit 77: ezdxf missing, test skipped)
"""
import os
import subprocess
import sys

try:
    import ezdxf
except ImportError:
    print("ezdxf is not installed; skipped")
    sys.exit(77)

NEW_TITLE = "改后的图名 №2"


def summary(doc):
    msp = doc.modelspace()
    types = sorted(e.dxftype() for e in msp)
    blocks = sorted(b.name for b in doc.blocks)
    # Characters a code page cannot hold travel as \U+XXXX, which ezdxf leaves to the caller.
    attribs = [[(a.dxf.tag, ezdxf.decode_dxf_unicode(a.dxf.text)) for a in ref.attribs]
               for ref in msp.query("INSERT")]
    return types, blocks, attribs


def main():
    tool, out_dir, drawings = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out_dir, exist_ok=True)
    failures = 0
    for path in drawings:
        out = os.path.join(out_dir, "rewritten_" + os.path.basename(path))
        subprocess.run([tool, path, out, "TITLE=" + NEW_TITLE], check=True)
        before = summary(ezdxf.readfile(path))
        doc = ezdxf.readfile(out)
        auditor = doc.audit()
        after = summary(doc)
        expected_attribs = [[(t, NEW_TITLE if t == "TITLE" else v) for t, v in ref]
                            for ref in before[2]]
        problems = []
        if auditor.has_errors:
            problems.append("audit errors: %s" % [str(e.message) for e in auditor.errors])
        if after[0] != before[0]:
            problems.append("entity types differ")
        if after[1] != before[1]:
            problems.append("block names differ")
        if after[2] != expected_attribs:
            problems.append("attributes differ: %s" % after[2][:2])
        for p in problems:
            print("%s: %s" % (path, p))
        failures += bool(problems)
        print("%s: %s" % (path, "FAILED" if problems else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
