// The renderer's frontend: turns model-space entities into pens, paths on the paper and glyph
// runs, and hands them to a backend (render_backend.h) in painting order. What DXF means lives
// here, ByLayer and ByBlock, Defpoints, linetypes, bulges, widths, splines, text layout; how it is
// painted lives in the backends.
//
// Coordinates: entity coordinates --(block references)--> world (drawing units) --toPaper-->
// paper millimetres, y upwards. The backend maps paper millimetres onto its surface.
#pragma once

#include <string>
#include <vector>

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/plot/render_backend.h"

namespace vel::host {

struct PlotStyleTable;

struct RenderSettings {
  Affine toPaper;    // drawing units to paper millimetres
  Box3 clipOnPaper;  // nothing is drawn outside it (the plot window on the paper)
  const PlotStyleTable* styles = nullptr;  // null: objects' own colours
  bool lineweights = true;                 // false: every line at the thinnest visible width
};

// An entity that could not be drawn and was left out of the sheet.
struct SkippedEntity {
  Handle handle = 0;
  std::string type;     // its DXF type, "ATTRIB"
  Handle topLevel = 0;  // the model-space entity it belongs to; its own handle at the top
  std::string reason;   // UTF-8
};

// The entities are top-level entities of model space, drawn in the order given. One that fails
// to draw (a top-level entity or one inside a block) is left out, what it had painted before it
// failed staying, and the rest of the sheet is drawn; the result tells each one left out.
std::vector<SkippedEntity> renderEntities(RenderBackend& backend, const Drawing& drawing,
                                          const std::vector<const Entity*>& entities,
                                          const RenderSettings& settings);

// The thinnest line put on paper, in millimetres: a zero lineweight must still show.
inline constexpr double kThinnestLineMm = 0.1;

}  // namespace vel::host
