// How a hatch reaches the paper: a solid fill, a gradient, or its pattern's own lines stroked with
// the entity's pen (a pattern too fine to show prints solid). The frontend resolves whether and
// with which pen the hatch plots; this decides what it paints.
#pragma once

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/plot/render_backend.h"

namespace vel::host {

struct PlotStyleTable;

// `toPaper` maps the hatch's coordinates; `pen` is the entity's, set on the backend already.
// Gradient colours go through `styles` as the pen's colour does.
void paintHatch(RenderBackend& out, const Hatch& h, const Affine& toPaper, const PaperPen& pen,
                const PlotStyleTable* styles);

}  // namespace vel::host
