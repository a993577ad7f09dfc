#!/usr/bin/python3
"""Grows a sample drawing to a target size for reading benchmarks: the model-space entities of
examples/frames_r2018_utf8.dxf repeated, shifted right and given fresh handles.

usage: make_big_dxf.py MEGABYTES OUT.dxf      (writes into /tmp in bench/dxf_read.sh; never commit)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(os.path.dirname(HERE), "examples", "frames_r2018_utf8.dxf")


def pairs(lines):
    for i in range(0, len(lines) - 1, 2):
        yield lines[i], lines[i + 1]


def main():
    target = int(float(sys.argv[1]) * 1024 * 1024)
    out_path = sys.argv[2]
    with open(SOURCE, encoding="utf-8") as f:
        lines = f.read().split("\n")
    tags = list(pairs(lines))
    start = next(i for i, (c, v) in enumerate(tags)
                 if c.strip() == "2" and v == "ENTITIES" and tags[i - 1][1] == "SECTION") + 1
    end = next(i for i in range(start, len(tags)) if tags[i] == ("  0", "ENDSEC"))
    body = tags[start:end]
    head, tail = tags[:start], tags[end:]
    size = sum(len(c) + len(v) + 2 for c, v in head + tail)
    one = sum(len(c) + len(v) + 2 for c, v in body)
    copies = max(1, (target - size) // one)
    handle = 0x100000
    out = []
    for c, v in head:
        out.append(c)
        out.append(v)
    for k in range(copies):
        for c, v in body:
            code = c.strip()
            if code == "5":
                v = "%X" % handle
                handle += 1
            elif code == "10" and k:
                v = repr(float(v) + k * 20000.0)
            out.append(c)
            out.append(v)
    for c, v in tail:
        out.append(c)
        out.append(v)
    text = "\n".join(out) + "\n"
    text = text.replace("$HANDSEED\n  5\n", "$HANDSEED\n  5\n%X\n#" % handle, 1)
    # Drop the old seed's value line that followed the marker.
    i = text.index("\n#")
    j = text.index("\n", i + 2)
    text = text[:i] + text[j:]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)
    print("%s: %.1f MB, %d copies" % (out_path, len(text.encode()) / 1048576, copies))


if __name__ == "__main__":
    main()
