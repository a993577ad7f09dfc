#!/usr/bin/python3
"""Writes the program's icon, velora.svg and velora.png (256 px), from one list of shapes, so that
the two never drift apart. Pure Python (zlib), no image library: run it again after a change."""
import struct
import zlib
from pathlib import Path

SIZE = 256
# (kind, x0, y0, x1, y1, colour, radius or line width)
SHAPES = [
    ("round", 8, 8, 248, 248, (0x1F, 0x5F, 0xA8), 40),      # the tile
    ("rect", 64, 32, 192, 184, (0xFF, 0xFF, 0xFF), 0),      # the sheet
    ("frame", 76, 44, 180, 172, (0x1F, 0x5F, 0xA8), 5),     # its drawing frame
    ("frame", 124, 140, 180, 172, (0x1F, 0x5F, 0xA8), 5),   # the title block
    ("rect", 92, 64, 160, 70, (0x9A, 0xB8, 0xDA), 0),       # drawing content
    ("rect", 92, 84, 140, 90, (0x9A, 0xB8, 0xDA), 0),
    ("rect", 92, 104, 150, 110, (0x9A, 0xB8, 0xDA), 0),
    ("round", 32, 168, 224, 224, (0x0D, 0x35, 0x61), 14),   # the plotter
    ("rect", 52, 192, 204, 202, (0x3A, 0x5F, 0x8A), 0),    # its progress bar
    ("rect", 52, 192, 156, 202, (0xF2, 0x9A, 0x2E), 0),    # done so far
]


def inside(shape, x, y):
    kind, x0, y0, x1, y1, _, r = shape
    if not (x0 <= x < x1 and y0 <= y < y1):
        return False
    if kind == "rect":
        return True
    if kind == "frame":
        return not (x0 + r <= x < x1 - r and y0 + r <= y < y1 - r)
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def png():
    rows = []
    steps = [(i + 0.5) / 4 for i in range(4)]
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in steps:
                for sx in steps:
                    colour = None
                    for shape in SHAPES:
                        if inside(shape, px + sx, py + sy):
                            colour = shape[5]
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 255
            n = 16
            alpha = acc[3] / n
            if alpha == 0:
                row += bytes(4)
            else:
                k = 255 / acc[3]  # the covered samples' average colour
                row += bytes([round(acc[0] * k), round(acc[1] * k), round(acc[2] * k), round(alpha)])
        rows.append(bytes(row))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def svg():
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
             f'viewBox="0 0 {SIZE} {SIZE}">']
    for kind, x0, y0, x1, y1, (r, g, b), extra in SHAPES:
        colour = f"#{r:02x}{g:02x}{b:02x}"
        if kind == "frame":
            h = extra / 2
            parts.append(f'<rect x="{x0 + h}" y="{y0 + h}" width="{x1 - x0 - extra}" '
                         f'height="{y1 - y0 - extra}" fill="none" stroke="{colour}" '
                         f'stroke-width="{extra}"/>')
        else:
            rounding = f' rx="{extra}"' if kind == "round" else ""
            parts.append(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}"{rounding} '
                         f'fill="{colour}"/>')
    parts.append("</svg>\n")
    return "\n".join(parts)


here = Path(__file__).resolve().parent
(here / "velora.png").write_bytes(png())
(here / "velora.svg").write_text(svg())
