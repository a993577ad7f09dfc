// The geometry of polylines, hatch boundaries and splines as paths on the paper. Each function
// takes the map from the entity's own coordinates to the paper.
#pragma once

#include <vector>

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/plot/render_backend.h"

namespace vel::host {

// A polyline segment from the current point p to q: a line, or the arc its bulge makes (nothing
// when p and q coincide).
void appendBulgeSegment(PaperPath& path, const Affine& toPaper, const Vec3& p, const Vec3& q,
                        double bulge);

// The outline of a segment whose width runs from w0 at p to w1 at q, to be filled; nothing when p
// and q coincide. Arcs are sampled, since the band's edges are not arcs.
void appendTaperedSegment(PaperPath& path, const Affine& toPaper, const Vec3& p, const Vec3& q,
                          double bulge, double w0, double w1);

// One closed boundary of a hatch, as a sub-path of its own.
void appendHatchBoundary(PaperPath& path, const Affine& toPaper, const HatchPath& boundary,
                         double elevation);

// The spline as a polyline in its own coordinates: sampled from its knots and control points, or
// its fit points (else control points) where those do not make a curve.
std::vector<Vec3> splinePolyline(const Spline& s);

}  // namespace vel::host
