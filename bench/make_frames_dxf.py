#!/usr/bin/python3
"""Writes a drawing of many A3 frames for plotting benchmarks: FRAMES title-block frames (block A3a
with DWGNO, TITLE, SHEET attributes) in rows of ten, each filled with ENTITIES entities of
ordinary drawing content (lines, circles, arcs, texts in Chinese and Latin, bolt blocks).

usage: make_frames_dxf.py FRAMES ENTITIES OUT.dxf     (writes into /tmp; never commit the output)

The drawing is R2018 (UTF-8) with the tags a CAD program writes for each entity (handle, owner,
subclass markers, lineweight), about 250 bytes an entity: 40 frames of 2,000 entities make a
20 MB drawing. The template (header, tables, blocks) comes from ezdxf; the model-space content is
written directly, which keeps a 250 MB drawing quick to make.
"""
import io
import math
import random
import sys

import ezdxf

FRAME_W, FRAME_H, GAP = 420.0, 297.0, 40.0


def template():
    doc = ezdxf.new("R2018")
    for name, colour in (("FRAME", 7), ("STRUCT", 1), ("AXIS", 5), ("TEXT", 3)):
        doc.layers.add(name, color=colour)
    frame = doc.blocks.new("A3a")
    for (x1, y1, x2, y2) in ((0, 0, 420, 0), (420, 0, 420, 297), (420, 297, 0, 297),
                             (0, 297, 0, 0), (25, 5, 415, 5), (415, 5, 415, 292),
                             (415, 292, 25, 292), (25, 292, 25, 5), (235, 5, 235, 45),
                             (235, 45, 415, 45)):
        frame.add_line((x1, y1), (x2, y2), dxfattribs={"layer": "FRAME"})
    frame.add_attdef("DWGNO", (330, 10), dxfattribs={"height": 5, "layer": "FRAME"})
    frame.add_attdef("TITLE", (245, 28), dxfattribs={"height": 6, "layer": "FRAME"})
    frame.add_attdef("SHEET", (380, 10), dxfattribs={"height": 4, "layer": "FRAME"})
    bolt = doc.blocks.new("BOLT")
    bolt.add_circle((0, 0), 2)
    bolt.add_line((-3, 0), (3, 0))
    bolt.add_line((0, -3), (0, 3))
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25])
    stream = io.StringIO()
    doc.write(stream)
    return stream.getvalue(), doc.modelspace().layout_key


def num(v):
    # Full double precision, as CAD programs write coordinates.
    return repr(float(v))


class Writer:
    """Entities with the common tags of R2018: handle, owner, layer, lineweight, subclass."""

    def __init__(self, owner, seed):
        self.owner = owner
        self.handle = seed
        self.parts = []

    def entity(self, kind, subclass, layer, body, colour=None):
        self.handle += 1
        extra = " 62\n%6d\n" % colour if colour else ""
        self.parts.append("  0\n%s\n  5\n%X\n330\n%s\n100\nAcDbEntity\n  8\n%s\n  6\nByLayer\n%s"
                          "370\n    25\n100\n%s\n%s" % (kind, self.handle, self.owner, layer,
                                                        extra, subclass, body))


def content(w, x0, y0, count, rnd):
    """Entities inside the frame at (x0, y0): a mix as a structural sheet has."""
    words = ["梁", "柱", "板", "KL-1", "300x600", "C30", "HRB400", "轴线", "详图", "@200"]
    for i in range(count):
        kind = i % 10
        x = x0 + 30 + rnd.random() * 370
        y = y0 + 50 + rnd.random() * 235
        if kind < 5:
            a = rnd.random() * math.tau
            n = 5 + rnd.random() * 40
            w.entity("LINE", "AcDbLine", "STRUCT",
                     " 10\n%s\n 20\n%s\n 30\n0.0\n 11\n%s\n 21\n%s\n 31\n0.0\n"
                     % (num(x), num(y), num(x + n * math.cos(a)), num(y + n * math.sin(a))))
        elif kind == 5:
            w.entity("CIRCLE", "AcDbCircle", "STRUCT",
                     " 10\n%s\n 20\n%s\n 30\n0.0\n 40\n%s\n"
                     % (num(x), num(y), num(1 + rnd.random() * 8)), colour=2)
        elif kind == 6:
            w.entity("ARC", "AcDbCircle", "AXIS",
                     " 10\n%s\n 20\n%s\n 30\n0.0\n 40\n%s\n100\nAcDbArc\n 50\n%s\n 51\n%s\n"
                     % (num(x), num(y), num(2 + rnd.random() * 10), num(rnd.random() * 180),
                        num(180 + rnd.random() * 180)))
        elif kind in (7, 8):
            w.entity("TEXT", "AcDbText", "TEXT",
                     " 10\n%s\n 20\n%s\n 30\n0.0\n 40\n2.5\n  1\n%s\n100\nAcDbText\n"
                     % (num(x), num(y), words[i % len(words)] + str(i)))
        else:
            w.entity("INSERT", "AcDbBlockReference", "STRUCT",
                     "  2\nBOLT\n 10\n%s\n 20\n%s\n 30\n0.0\n" % (num(x), num(y)))


def frame(w, x0, y0, number, total):
    w.entity("INSERT", "AcDbBlockReference", "FRAME",
             " 66\n1\n  2\nA3a\n 10\n%s\n 20\n%s\n 30\n0.0\n" % (num(x0), num(y0)))
    for tag, value, (x, y), h in (("DWGNO", "S-%03d" % number, (330, 10), 5),
                                  ("TITLE", "结构平面图%d" % number, (245, 28), 6),
                                  ("SHEET", "%d/%d" % (number, total), (380, 10), 4)):
        w.entity("ATTRIB", "AcDbText", "FRAME",
                 " 10\n%s\n 20\n%s\n 30\n0.0\n 40\n%s\n  1\n%s\n100\nAcDbAttribute\n"
                 "  2\n%s\n 70\n0\n" % (num(x0 + x), num(y0 + y), h, value, tag))
    w.entity("SEQEND", "AcDbEntity", "FRAME", "")
    w.parts[-1] = w.parts[-1].replace("100\nAcDbEntity\n", "", 1)


def main():
    frames, entities, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    text, owner = template()
    start = text.index("ENTITIES\n") + len("ENTITIES\n")
    end = text.index("  0\nENDSEC", start)
    seed = 0x100000
    # The handle seed must lie above every handle written: each frame is an INSERT, three
    # ATTRIBs and a SEQEND besides its content.
    key = "$HANDSEED\n  5\n"
    at = text.index(key) + len(key)
    text = text[:at] + "%X" % (seed + frames * (entities + 5) + 1) + text[text.index("\n", at):]
    start = text.index("ENTITIES\n") + len("ENTITIES\n")
    end = text.index("  0\nENDSEC", start)
    rnd = random.Random(7)
    w = Writer(owner, seed)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text[:start])
        for k in range(frames):
            row, col = divmod(k, 10)
            x0, y0 = col * (FRAME_W + GAP), -row * (FRAME_H + GAP)
            frame(w, x0, y0, k + 1, frames)
            content(w, x0, y0, entities, rnd)
            f.write("".join(w.parts))
            w.parts = []
        f.write(text[end:])
    if w.handle != seed + frames * (entities + 5):
        raise SystemExit("handle count out of step with the seed written")
    size = __import__("os").path.getsize(path)
    print("%s: %d frames x %d entities, %.1f MB" % (path, frames, entities, size / 1048576))


if __name__ == "__main__":
    main()
