#!/usr/bin/python3
"""Writes the plot style tables that ship with the CAD host: acad.ctb (every colour plots the
object's colour and lineweight), monochrome.ctb (every colour plots black, the object's
lineweight) and acad.stb (named styles "Normal" and "Style_1", both as the object has it).

The file: 48 bytes of header text, three little-endian 32-bit numbers (checksum, inflated size,
deflated size), then a zlib stream of the table's text followed by one NUL. The checksum's
algorithm is not published and readers do not check it; like the host's own writer this fills it
with the plain sum of the stream's bytes.

Run from anywhere: python3 data/plotstyles/make_plot_styles.py [output folder]
"""
import os
import struct
import sys
import zlib

LINEWEIGHTS_MM = [0.00, 0.05, 0.09, 0.10, 0.13, 0.15, 0.18, 0.20, 0.25, 0.30, 0.35, 0.40, 0.45,
                  0.50, 0.53, 0.60, 0.65, 0.70, 0.80, 0.90, 1.00, 1.06, 1.20, 1.40, 1.58, 2.00,
                  2.11]
OBJECT_COLOR = -1
BLACK = struct.unpack("<i", struct.pack("<I", 0xC2000000))[0]  # true colour 0,0,0


def style(index, name, color=OBJECT_COLOR):
    lines = [" %d{" % index,
             '  name="%s' % name,
             '  localized_name="%s' % name,
             '  description="',
             "  color=%d" % color]
    if color != OBJECT_COLOR:
        lines.append("  mode_color=%d" % color)
    lines += ["  color_policy=1",  # dithering on, as the tables' editor makes them
              "  physical_pen_number=0",
              "  virtual_pen_number=0",
              "  screen=100",
              "  linepattern_size=0.5",
              "  linetype=31",  # the object's linetype
              "  adaptive_linetype=TRUE",
              "  lineweight=0",  # the object's lineweight
              "  fill_style=73",
              "  end_style=4",
              "  join_style=5",
              " }"]
    return lines


def table_text(description, color_dependent, styles):
    lines = ['description="%s' % description,
             "aci_table_available=%s" % ("TRUE" if color_dependent else "FALSE"),
             "scale_factor=1.0",
             "apply_factor=FALSE",
             "custom_lineweight_display_units=0"]
    if color_dependent:
        lines.append("aci_table{")
        lines += [' %d="Color_%d' % (i, i + 1) for i in range(255)]
        lines.append("}")
    lines.append("plot_style{")
    for s in styles:
        lines += s
    lines.append("}")
    lines.append("custom_lineweight_table{")
    lines += [" %d=%.2f" % (i, mm) for i, mm in enumerate(LINEWEIGHTS_MM)]
    lines.append("}")
    return "\n".join(lines) + "\n"


def table_file(text, color_dependent):
    data = text.encode("utf-8") + b"\0"
    body = zlib.compress(data, 9)
    header = b"PIAFILEVERSION_2.0," + (b"CTBVER1" if color_dependent else b"STBVER1") + \
        b",compress\r\npmzlibcodec"
    assert len(header) == 48
    checksum = sum(body) & 0xFFFFFFFF
    return header + struct.pack("<III", checksum, len(data), len(body)) + body


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    tables = {
        "acad.ctb": (True, "", [style(i, "Color_%d" % (i + 1)) for i in range(255)]),
        "monochrome.ctb": (True, "", [style(i, "Color_%d" % (i + 1), BLACK) for i in range(255)]),
        "acad.stb": (False, "", [style(0, "Normal"), style(1, "Style_1")]),
    }
    for name, (color_dependent, description, styles) in tables.items():
        text = table_text(description, color_dependent, styles)
        with open(os.path.join(out, name), "wb") as f:
            f.write(table_file(text, color_dependent))


if __name__ == "__main__":
    main()
