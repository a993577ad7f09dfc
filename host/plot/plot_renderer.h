// Draws model-space entities on a cairo context whose user space is paper millimetres, y upwards.
// One drawing code serves every surface (PDF, PostScript, PNG). Colours and lineweights are
// resolved through layers and block references, then through the plot style table.
#pragma once

#include <cairo.h>

#include <vector>

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"

namespace vel::host {

struct PlotStyleTable;

struct RenderSettings {
  Affine toPaper;    // drawing units to paper millimetres
  Box3 clipOnPaper;  // nothing is drawn outside it (the plot window on the paper)
  const PlotStyleTable* styles = nullptr;  // null: objects' own colours
  bool lineweights = true;                 // false: every line at the thinnest visible width
};

// The entities are top-level entities of model space, drawn in the order given.
VEL_API void renderEntities(cairo_t* cr, const Drawing& drawing,
                            const std::vector<const Entity*>& entities,
                            const RenderSettings& settings);

// The thinnest line put on paper, in millimetres: a zero lineweight must still show.
inline constexpr double kThinnestLineMm = 0.1;

}  // namespace vel::host
