#!/usr/bin/python3
"""Our plot of a drawing's extents beside ezdxf's rendering of the same drawing, one PNG each,
for looking at real drawings (not run by the tests):

    side_by_side.py PLOT_EXTENTS OUTDIR DRAWING...

Needs python3-ezdxf and python3-matplotlib (Debian; `scripts/bootstrap --bench` installs them).
"""
import os
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.image as mpimg  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import ezdxf  # noqa: E402
from ezdxf.addons.drawing import RenderContext, Frontend  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402
from ezdxf.addons.drawing.properties import LayoutProperties  # noqa: E402

tool, outdir, drawings = sys.argv[1], sys.argv[2], sys.argv[3:]
os.makedirs(outdir, exist_ok=True)
for path in drawings:
    stem = os.path.splitext(os.path.basename(path))[0]
    ours = os.path.join(outdir, stem + ".ours.png")
    subprocess.run([tool, path, ours], check=False)
    doc = ezdxf.readfile(path)
    fig = plt.figure(figsize=(16.5, 6))
    left = fig.add_axes([0, 0, 0.5, 1])
    right = fig.add_axes([0.5, 0, 0.5, 1])
    if os.path.exists(ours):
        left.imshow(mpimg.imread(ours))
    left.set_title("velora")
    left.axis("off")
    ctx = RenderContext(doc)
    ctx.set_current_layout(doc.modelspace())
    paper = LayoutProperties.from_layout(doc.modelspace())
    paper.set_colors("#ffffff")  # white paper, as ours
    Frontend(ctx, MatplotlibBackend(right)).draw_layout(
        doc.modelspace(), finalize=True, layout_properties=paper
    )
    right.set_title("ezdxf")
    fig.savefig(os.path.join(outdir, stem + ".png"), dpi=80, facecolor="white")
    plt.close(fig)
    print(os.path.join(outdir, stem + ".png"))
