#!/usr/bin/python3
"""Sample drawings for Velora: title-block frames laid out in rows and columns, with content.

Run with Debian's python3 (it has ezdxf):  /usr/bin/python3 examples/make_samples.py
Writes examples/*.dxf (the shipped samples) and tests/fixtures/dxf/*.dxf (small test drawings).
"""
import math
import os
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# name: (width, height) in millimetres; "a" portrait, "b" landscape.
FRAMES = {"A4a": (210, 297), "A4b": (297, 210), "A3a": (297, 420), "A3b": (420, 297)}
TITLES = ["结构平面图", "建筑立面图", "基础详图", "General Arrangement", "楼梯配筋图", "Site Plan"]


def poly(layout, points, close=False, dxfattribs=None, format="xy"):
    """LWPOLYLINE where the version has it, a 2D POLYLINE (R12) otherwise."""
    if layout.doc.dxfversion > "AC1009":
        return layout.add_lwpolyline(points, format=format, close=close, dxfattribs=dxfattribs)
    attribs = dict(dxfattribs or {})
    width = attribs.pop("const_width", None)
    if width is not None:
        attribs["default_start_width"] = attribs["default_end_width"] = width
    return layout.add_polyline2d(points, format=format, close=close, dxfattribs=attribs)


def setup(doc):
    doc.layers.add("FRAME", color=7)
    doc.layers.add("TITLE", color=2)
    doc.layers.add("CONTENT", color=3)
    doc.layers.add("HATCH", color=8)
    doc.layers.add("DIM", color=1)
    doc.styles.add("HZ", font="simsun.ttf")
    # Nested content blocks: a column that holds a bolt.
    bolt = doc.blocks.new("BOLT")
    bolt.add_circle((0, 0), 1.5)
    bolt.add_line((-2, 0), (2, 0))
    column = doc.blocks.new("COLUMN")
    poly(column, [(-5, -5), (5, -5), (5, 5), (-5, 5)], close=True)
    for x, y in [(-3, -3), (3, -3), (3, 3), (-3, 3)]:
        column.add_blockref("BOLT", (x, y))
    logo = doc.blocks.new("LOGO")
    logo.add_circle((0, 0), 6)
    logo.add_text("V", dxfattribs={"height": 7}).set_placement(
        (0, 0), align=TextEntityAlignment.MIDDLE_CENTER)
    for name, (w, h) in FRAMES.items():
        frame(doc, name, w, h)


def frame(doc, name, w, h):
    blk = doc.blocks.new(name)
    attr = {"layer": "FRAME"}
    poly(blk, [(0, 0), (w, 0), (w, h), (0, h)], close=True, dxfattribs=attr)
    poly(blk, [(25, 5), (w - 5, 5), (w - 5, h - 5), (25, h - 5)], close=True,
                       dxfattribs={"layer": "FRAME", "const_width": 0.5})
    tx = w - 5 - 180
    poly(blk, [(tx, 5), (w - 5, 5), (w - 5, 45), (tx, 45)], close=True, dxfattribs=attr)
    for y in (15, 25, 35):
        blk.add_line((tx, y), (w - 5, y), dxfattribs=attr)
    blk.add_line((tx + 110, 5), (tx + 110, 45), dxfattribs=attr)
    blk.add_blockref("LOGO", (tx + 10, 30))
    blk.add_text("图号", dxfattribs={"height": 3, "style": "HZ", "layer": "TITLE"}).set_placement(
        (tx + 112, 8))
    tags = [("DWGNO", "图号", "S-01", (tx + 125, 8)),
            ("TITLE", "图名", "图名", (tx + 25, 28)),
            ("SHEET", "第几张", "1", (tx + 125, 18)),
            ("SHEETS", "共几张", "1", (tx + 150, 18)),
            ("PAGE", "页码", "1", (tx + 125, 38))]
    for tag, prompt, default, pos in tags:
        blk.add_attdef(tag, pos, default, dxfattribs={
            "height": 5 if tag == "TITLE" else 3.5, "prompt": prompt, "style": "HZ",
            "layer": "TITLE"})


def content(msp, x0, y0, w, h, s, i):
    """Real drawing content inside a frame at (x0, y0) of paper size w×h at scale s."""
    cx, cy = x0 + w * s * 0.45, y0 + h * s * 0.55
    a = {"layer": "CONTENT"}
    msp.add_line((x0 + 30 * s, y0 + 60 * s), (x0 + (w - 20) * s, y0 + 60 * s), dxfattribs=a)
    msp.add_line((x0 + 40 * s, y0 + 55 * s), (x0 + 40 * s, y0 + (h - 15) * s), dxfattribs=a)
    msp.add_circle((cx, cy), 20 * s, dxfattribs=a)
    msp.add_arc((cx, cy), 30 * s, 30, 150, dxfattribs=a)
    poly(msp, [(cx - 50 * s, cy - 40 * s, 0, 0, 0.4142), (cx - 10 * s, cy - 40 * s, 0, 0, 0),
                        (cx - 10 * s, cy - 20 * s, 0, 0, -1), (cx - 50 * s, cy - 20 * s)],
                       format="xyseb", close=True, dxfattribs=a)
    r12 = msp.doc.dxfversion <= "AC1009"
    if not r12:
        msp.add_ellipse((cx + 45 * s, cy), major_axis=(15 * s, 0), ratio=0.5, dxfattribs=a)
    msp.add_text("轴线 A-%d" % (i + 1), dxfattribs={"height": 3.5 * s, "style": "HZ",
                                                   "layer": "CONTENT"}).set_placement(
        (x0 + 42 * s, y0 + 62 * s))
    msp.add_text("Grid %d" % (i + 1), dxfattribs={"height": 3.5 * s, "layer": "CONTENT",
                                                  "rotation": 90}).set_placement(
        (x0 + 38 * s, y0 + 80 * s))
    msp.add_point((cx, cy), dxfattribs=a)
    if r12:
        return
    mt = msp.add_mtext("说明:\\P1. 混凝土强度等级 C30。\\P2. Rebar HRB400, cover 25 mm.",
                       dxfattribs={"char_height": 3 * s, "style": "HZ", "layer": "CONTENT"})
    mt.set_location((x0 + 30 * s, y0 + (h - 20) * s))
    mt.dxf.width = 90 * s
    hatch = msp.add_hatch(color=8, dxfattribs={"layer": "HATCH"})
    hatch.paths.add_polyline_path([(cx + 30 * s, cy - 45 * s), (cx + 60 * s, cy - 45 * s),
                                   (cx + 60 * s, cy - 25 * s), (cx + 30 * s, cy - 25 * s)],
                                  is_closed=True)
    msp.add_blockref("COLUMN", (cx + 70 * s, cy + 30 * s), dxfattribs={
        "xscale": s, "yscale": s})


def frames(doc, count):
    """Rows of four frames, read left to right and top to bottom; each row at its own scale and
    placed wholly below the row before it, as sheets are laid out in model space."""
    msp = doc.modelspace()
    names = list(FRAMES)
    scales = [1, 50, 100]
    top = 0.0
    for row_start in range(0, count, 4):
        s = scales[(row_start // 4) % 3]
        row = range(row_start, min(row_start + 4, count))
        row_h = max(FRAMES[names[i % 4]][1] for i in row) * s
        y = top - row_h if row_start else 0.0
        x = 0.0
        for i in row:
            name = names[i % 4]
            w, h = FRAMES[name]
            ref = msp.add_blockref(name, (x, y), dxfattribs={"xscale": s, "yscale": s})
            ref.add_auto_attribs({"DWGNO": "S-%02d" % (i + 1), "TITLE": TITLES[i % len(TITLES)],
                                  "SHEET": str(i + 1), "SHEETS": str(count),
                                  "PAGE": str(i + 1)})
            content(msp, x, y, w, h, s, i)
            x += w * s + 20 * s
        top = y - 50 * s
    return msp


def dynamic(doc):
    """An anonymous block standing for A3b, as a dynamic-block reference names it."""
    anon = doc.blocks.new_anonymous_block("U")
    for e in doc.blocks.get("A3b"):
        anon.add_entity(e.copy())
    if "AcDbBlockRepBTag" not in doc.appids:
        doc.appids.new("AcDbBlockRepBTag")
    anon.block_record.set_xdata("AcDbBlockRepBTag", [
        (1070, 1), (1005, doc.blocks.get("A3b").block_record.dxf.handle)])
    return anon.name


def drawing(version, gbk, count, with_dynamic=False):
    doc = ezdxf.new(version)
    if gbk:
        doc.header["$DWGCODEPAGE"] = "ANSI_936"
        doc.encoding = "gbk"
    setup(doc)
    msp = frames(doc, count)
    if with_dynamic:
        name = dynamic(doc)
        ref = msp.add_blockref(name, (0, 400), dxfattribs={"rotation": 90})
        ref.add_attrib("DWGNO", "D-01", (5, 410))
    return doc


def mixed_sheets():
    """One row of sheets of both papers and both ways round, an A3 landscape one first: the
    frames whose plots are turned onto the portrait papers of the shipped schemes, and those
    that are not, side by side in one merged PDF."""
    doc = ezdxf.new("R2018")
    setup(doc)
    msp = doc.modelspace()
    x = 0.0
    for i, name in enumerate(["A3b", "A3a", "A4a", "A3b", "A4b"]):
        w, h = FRAMES[name]
        ref = msp.add_blockref(name, (x, 0))
        ref.add_auto_attribs({"DWGNO": "M-%02d" % (i + 1), "TITLE": "Sheet %s" % name,
                              "SHEET": str(i + 1), "SHEETS": "5", "PAGE": str(i + 1)})
        content(msp, x, 0, w, h, 1, i)
        x += w + 20
    return doc


def save(doc, path):
    doc.saveas(path)
    print("%s  %d bytes" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


def loop(doc_version):
    doc = ezdxf.new(doc_version)
    a = doc.blocks.new("LOOP_A")
    b = doc.blocks.new("LOOP_B")
    a.add_blockref("LOOP_B", (0, 0))
    b.add_line((0, 0), (1, 1))
    b.add_blockref("LOOP_A", (5, 5))
    doc.modelspace().add_blockref("LOOP_A", (0, 0))
    return doc


def main():
    ex = HERE
    fx = os.path.join(ROOT, "tests", "fixtures", "dxf")
    os.makedirs(fx, exist_ok=True)
    save(drawing("R2000", True, 24), os.path.join(ex, "frames_r2000_gbk.dxf"))
    save(drawing("R2018", False, 24, True), os.path.join(ex, "frames_r2018_utf8.dxf"))
    save(drawing("R2000", True, 2), os.path.join(fx, "frames_r2000_gbk.dxf"))
    save(drawing("R2018", False, 2, True), os.path.join(fx, "frames_r2018_utf8.dxf"))
    save(drawing("R12", False, 1), os.path.join(fx, "frames_r12.dxf"))
    save(loop("R2000"), os.path.join(fx, "block_loop.dxf"))
    save(mixed_sheets(), os.path.join(fx, "mixed_sheets.dxf"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
