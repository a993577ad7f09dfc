#!/usr/bin/python3
"""Checks our saving of edited entities with ezdxf, an independent reader: dxf_edit_all scales
every entity of all_fields.dxf by 2 about (3, 4, 0), moves it by (10, -5, 0), puts it on layer
EDITED and changes its texts, and changes a layer, a text style, a linetype and a block with its
block record; ezdxf must then audit the file without errors and see, for each entity and record,
the edited values and the extended data, extension dictionary and thickness it had.

usage: field_ezdxf_check.py DXF_EDIT_ALL DRAWING   (exit 77: ezdxf missing, test skipped)
"""
import math
import os
import subprocess
import sys
import tempfile

try:
    import ezdxf
    from ezdxf.math import Vec3
except ImportError:
    print("ezdxf is not installed; skipped")
    sys.exit(77)

BASE, FACTOR, SHIFT = Vec3(3, 4, 0), 2.0, Vec3(10, -5, 0)
MTEXT = "{\\fSimSun;新的}\\P" + "changed paragraph " * 30


def edited(p):
    return BASE + (Vec3(p) - BASE) * FACTOR + SHIFT


def xy(p):
    return Vec3(p[0], p[1], 0)


def same(got, want):
    """Numbers and points up to rounding, lists element by element, the rest exactly."""
    if isinstance(want, (int, float)) and isinstance(got, (int, float)):
        return math.isclose(got, want, rel_tol=1e-9, abs_tol=1e-9)
    if isinstance(want, Vec3) and got is not None:
        return Vec3(got).isclose(want, abs_tol=1e-9)
    if isinstance(want, (list, tuple)) and isinstance(got, (list, tuple)):
        return len(got) == len(want) and all(same(g, w) for g, w in zip(got, want))
    return got == want


def xdata(e):
    return [(t.code, t.value) for t in e.get_xdata("VELORA_TEST")]


def text_like(was, now, checks):
    checks.append(("insert", now.dxf.insert, edited(was.dxf.insert)))
    checks.append(("align_point", now.dxf.align_point, edited(was.dxf.align_point)))
    checks.append(("height", now.dxf.height, was.dxf.height * FACTOR))
    for keep in ("rotation", "width", "oblique", "style", "halign", "valign"):
        checks.append((keep, now.dxf.get(keep), was.dxf.get(keep)))


def hatch(was, now, checks):
    checks.append(("elevation", now.dxf.elevation.z, was.dxf.elevation.z * FACTOR))
    for pw, pn in zip(was.paths, now.paths):
        if hasattr(pw, "vertices"):
            for (x0, y0, b0), (x1, y1, b1) in zip(pw.vertices, pn.vertices):
                checks.append(("vertex", xy((x1, y1)), xy(edited((x0, y0, 0)))))
                checks.append(("bulge", b1, b0))
            continue
        for ew, en in zip(pw.edges, pn.edges):
            if ew.type.name == "LINE":
                checks.append(("line", (en.start, en.end), (xy(edited(ew.start)),
                                                            xy(edited(ew.end)))))
            elif ew.type.name == "ARC":
                checks.append(("arc", xy(en.center), xy(edited(ew.center))))
                checks.append(("radius", en.radius, ew.radius * FACTOR))
            elif ew.type.name == "ELLIPSE":
                checks.append(("ellipse", xy(en.center), xy(edited(ew.center))))
                checks.append(("major", xy(en.major_axis), xy(Vec3(ew.major_axis) * FACTOR)))
            else:
                for cw, cn in zip(ew.control_points, en.control_points):
                    checks.append(("control", xy(cn), xy(edited(cw))))


def insert(was, now, checks):
    checks.append(("insert", now.dxf.insert, edited(was.dxf.insert)))
    for s in ("xscale", "yscale", "zscale", "column_spacing", "row_spacing"):
        checks.append((s, getattr(now.dxf, s), getattr(was.dxf, s) * FACTOR))
    for aw, an in zip(was.attribs, now.attribs):
        checks.append(("attrib text", an.dxf.text, "改 " + aw.dxf.tag))
        text_like(aw, an, checks)


def polyline(was, now, checks):
    for vw, vn in zip(was.vertices, now.vertices):
        if vw.is_face_record:  # indices, not a point: they stay
            checks.append(("face record", vn.dxf.location, Vec3(vw.dxf.location)))
            continue
        checks.append(("vertex", vn.dxf.location, edited(vw.dxf.location)))
        checks.append(("widths", (vn.dxf.start_width, vn.dxf.end_width),
                       (vw.dxf.start_width * FACTOR, vw.dxf.end_width * FACTOR)))


def lwpolyline(was, now, checks):
    for (x0, y0, *_), (x1, y1, *_) in zip(was.get_points(), now.get_points()):
        checks.append(("point", xy((x1, y1)), xy(edited((x0, y0, 0)))))
    checks.append(("elevation", now.dxf.elevation, was.dxf.elevation * FACTOR))
    checks.append(("const_width", now.dxf.const_width, was.dxf.const_width * FACTOR))
    checks.append(("closed", now.closed, was.closed))


def points(*names):
    def check(was, now, checks):
        for n in names:
            checks.append((n, now.dxf.get(n), edited(was.dxf.get(n))))
    return check


def lengths(*names):
    def check(was, now, checks):
        for n in names:
            checks.append((n, now.dxf.get(n), was.dxf.get(n) * FACTOR))
    return check


def wipeout(was, now, checks):
    checks.append(("insert", now.dxf.insert, edited(was.dxf.insert)))
    for v in ("u_pixel", "v_pixel"):
        checks.append((v, now.dxf.get(v), Vec3(was.dxf.get(v)) * FACTOR))
    checks.append(("boundary", list(now.boundary_path), list(was.boundary_path)))


def mline(was, now, checks):
    checks.append(("start", now.dxf.start_location, edited(was.dxf.start_location)))
    checks.append(("scale", now.dxf.scale_factor, was.dxf.scale_factor * FACTOR))
    for vw, vn in zip(was.vertices, now.vertices):
        checks.append(("vertex", vn.location, edited(vw.location)))
        checks.append(("miter", vn.miter_direction, Vec3(vw.miter_direction)))
        checks.append(("params", [list(p) for p in vn.line_params],
                       [[x * FACTOR for x in p] for p in vw.line_params]))


def spline(was, now, checks):
    for kind in ("control_points", "fit_points"):
        for a, b in zip(getattr(was, kind), getattr(now, kind)):
            checks.append((kind, b, edited(a)))
    checks.append(("weights", list(now.weights), list(was.weights)))
    checks.append(("knots", list(now.knots), list(was.knots)))


def leader(was, now, checks):
    for a, b in zip(was.vertices, now.vertices):
        checks.append(("vertex", b, edited(a)))
    checks.append(("vertex count", len(now.vertices), len(was.vertices)))


def multileader(was, now, checks):
    w, n = was.context, now.context
    checks.append(("base_point", n.base_point, edited(w.base_point)))
    checks.append(("char_height", n.char_height, w.char_height * FACTOR))
    checks.append(("arrow_head_size", n.arrow_head_size, w.arrow_head_size * FACTOR))
    for lw, ln in zip(w.leaders, n.leaders):
        checks.append(("last_leader_point", ln.last_leader_point, edited(lw.last_leader_point)))
        for a, b in zip(lw.lines, ln.lines):
            for p, q in zip(a.vertices, b.vertices):
                checks.append(("leader vertex", q, edited(p)))
    if w.mtext:
        checks.append(("mtext insert", n.mtext.insert, edited(w.mtext.insert)))
    if w.block:
        checks.append(("block insert", n.block.insert, edited(w.block.insert)))


def table(was, now, checks):
    checks.append(("insert", now._insert_location(), edited(was._insert_location())))


CHECKS = {
    "LINE": [points("start", "end")],
    "CIRCLE": [points("center"), lengths("radius")],
    "ARC": [points("center"), lengths("radius")],
    "ELLIPSE": [points("center"), lambda w, n, c: c.append(
        ("major_axis", n.dxf.major_axis, Vec3(w.dxf.major_axis) * FACTOR))],
    "LWPOLYLINE": [lwpolyline],
    "POLYLINE": [polyline],
    "SPLINE": [spline],
    "TEXT": [lambda w, n, c: (c.append(("text", n.dxf.text, "改过的 text")), text_like(w, n, c))],
    "MTEXT": [points("insert"), lengths("char_height", "width"),
              lambda w, n, c: c.append(("text", n.text, MTEXT))],
    "INSERT": [insert],
    "ATTDEF": [text_like],
    "SOLID": [points("vtx0", "vtx1", "vtx2", "vtx3")],
    "TRACE": [points("vtx0", "vtx1", "vtx2", "vtx3")],
    "HATCH": [hatch],
    "POINT": [points("location")],
    "DIMENSION": [points("defpoint", "text_midpoint")],
    "WIPEOUT": [wipeout],
    "MLINE": [mline],
    "XLINE": [points("start"), lambda w, n, c: c.append(
        ("direction", n.dxf.unit_vector, Vec3(w.dxf.unit_vector)))],
    "RAY": [points("start"), lambda w, n, c: c.append(
        ("direction", n.dxf.unit_vector, Vec3(w.dxf.unit_vector)))],
    "3DFACE": [points("vtx0", "vtx1", "vtx2", "vtx3"),
               lambda w, n, c: c.append(("invisible", n.dxf.invisible, w.dxf.invisible))],
    "LEADER": [leader],
    "MULTILEADER": [multileader],
    "ACAD_TABLE": [table],
    # The host moves a feature control frame but refuses to scale it: the edit leaves it in place.
    "TOLERANCE": [lambda w, n, c: c.append(("insert", n.dxf.insert, w.dxf.insert))],
    "ARC_DIMENSION": [points("defpoint", "text_midpoint", "defpoint2", "defpoint3", "defpoint4")],
}


def entity_tag(e, code):
    """A common group's value, also of the kinds ezdxf keeps as tags (ACAD_TABLE)."""
    names = {8: "layer", 440: "transparency"}
    if e.dxf.is_supported(names[code]):
        return e.dxf.get(names[code])
    return e.xtags.get_subclass("AcDbEntity").get_first_value(code, None)


def problems_of(was, now):
    checks = [("layer", entity_tag(now, 8), "EDITED"),
              ("xdata", xdata(now), xdata(was)),
              ("extension dictionary", now.has_extension_dict, was.has_extension_dict),
              ("transparency", entity_tag(now, 440), entity_tag(was, 440))]
    if was.dxf.is_supported("thickness"):
        checks.append(("thickness", now.dxf.get("thickness"), was.dxf.get("thickness")))
    for check in CHECKS[was.dxftype()]:
        check(was, now, checks)
    out = []
    for name, got, want in checks:
        if not same(got, want):
            out.append("%s %s: %s, expected %s" % (was.dxftype(), name, got, want))
    return out


def record_problems(before, after):
    """The table records dxf_edit_all changes: the new values, and what it left as it was."""
    was, now = before.layers.get("PARTS"), after.layers.get("PARTS")
    checks = [("layer frozen", now.is_frozen(), True), ("layer off", now.is_off(), True),
              ("layer colour", now.color, was.color), ("layer rgb", now.rgb, (0x12, 0x34, 0x56)),
              ("layer lineweight", now.dxf.lineweight, 50), ("layer plot", now.dxf.plot, 0),
              ("layer locked", now.is_locked(), was.is_locked())]
    was, now = before.styles.get("NARROW"), after.styles.get("NARROW")
    checks += [("style width", now.dxf.width, 0.7), ("style oblique", now.dxf.oblique, 10),
               ("style font", now.dxf.font, "simplex.shx"),
               ("style height", now.dxf.height, was.dxf.height)]
    was, now = before.linetypes.get("DASHED"), after.linetypes.get("DASHED")
    checks += [("linetype description", now.dxf.description, "改过的 dashes"),
               ("linetype pattern", list(now.simplified_line_pattern()),
                list(was.simplified_line_pattern()))]
    mark = after.blocks.get("MARK")
    checks += [("block base", mark.block.dxf.base_point, Vec3(2, 3, 0)),
               ("block units", mark.block_record.dxf.units, 4)]
    return ["%s: %s, expected %s" % (name, got, want)
            for name, got, want in checks if not same(got, want)]


def main():
    tool, drawing = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="field-ezdxf-") as folder:
        out = os.path.join(folder, "edited.dxf")
        subprocess.run([tool, drawing, out], check=True)
        before, after = ezdxf.readfile(drawing), ezdxf.readfile(out)
        auditor = after.audit()
        problems = ["audit: %s" % e.message for e in auditor.errors]
        entities = list(before.modelspace()) + list(before.blocks.get("FRAME").query("ATTDEF"))
        for was in entities:
            now = after.entitydb.get(was.dxf.handle)
            if now is None:
                problems.append("%s %s is gone" % (was.dxftype(), was.dxf.handle))
                continue
            problems += problems_of(was, now)
        problems += record_problems(before, after)
    for p in problems:
        print(p)
    print("%d entities: %s" % (len(entities), "FAILED" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
