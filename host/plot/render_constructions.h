// Drawing masks (WIPEOUT), multilines, construction lines (XLINE, RAY), 3D faces and meshes on
// the paper. The frontend decides whether they plot and sets their pen; these paint with it.
#pragma once

#include "host/drawing/construction_shapes.h"
#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/plot/render_backend.h"

namespace vel::host {

// The paper's colour, which a wipeout paints to hide what was drawn before it.
inline constexpr std::uint32_t kPaperRgb = 0xFFFFFF;

// The mask, painted in the paper's colour; then its frame with `framePen` when the drawing plots
// wipeout frames.
void paintWipeout(RenderBackend& out, const Drawing& d, const Wipeout& w, const Affine& toPaper,
                  const PaperPen& framePen);
void paintMLine(RenderBackend& out, const Drawing& d, const MLine& m, const Affine& toPaper);
// The part of the line within `clipOnPaper` (or, without a valid window, a long stretch of it).
void paintConstructionLine(RenderBackend& out, const ConstructionLine& c, const Affine& toPaper,
                           const Box3& clipOnPaper);
void paintFace(RenderBackend& out, const Face3d& f, const Affine& toPaper);
// A polyface's visible face edges or a polygon mesh's grid; never the vertex list as a polyline.
void paintMesh(RenderBackend& out, const Polyline& mesh, const Affine& toPaper);

}  // namespace vel::host
