// A hatch's pattern as the pieces of line that draw it: each line family of the pattern cut by
// the boundary the hatch style fills, with its dashes. Pure geometry in the hatch's own
// coordinates, so that every backend draws the same pattern and tests can count the pieces.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"

namespace vel::host {

// A closed boundary as a polygon (the last point joins the first).
using HatchRing = std::vector<Vec3>;

// The paths the hatch style fills, even-odd: normal (0) all of them; outer (1) the external (92
// bit 1) and outermost (bit 16) ones, which leaves out what lies inside the first islands; ignore
// (2) the external ones. Files that flag no path as the style asks fill all paths rather than
// nothing.
std::vector<const HatchPath*> hatchPathsToFill(const Hatch& h);

// A path as a polygon at the hatch's elevation; arcs and ellipses stay within `tolerance` (drawing
// units) of the curve, spline edges follow their control points as the boundary's outline does.
HatchRing flattenHatchPath(const HatchPath& path, double elevation, double tolerance);

// The pattern's definition: the file's lines, or for a pattern hatch whose file leaves them out
// ANSI31's (lines at 45° 3.175 apart) at the hatch's scale and angle.
std::vector<HatchPatternLine> patternLinesOf(const Hatch& h);

struct HatchSegment {
  Vec3 from, to;  // equal for a dot
};

struct HatchPatternLimits {
  Affine toPaper;             // how the pattern lands on paper, for the spacing below
  double minSpacingMm = 0.1;  // lines closer than this on paper merge into a solid
  std::size_t maxSegments = 300000;
};

// The pieces of every line family inside the rings (even-odd), in the rings' coordinates. Each
// family's lines run through base + k offset; dashes (positive), gaps (negative) and dots (0)
// start at each line's own origin and repeat both ways. None when the pattern is too fine to show
// on paper or would take more than `maxSegments` pieces: the area then prints solid, as a dense
// pattern looks.
std::optional<std::vector<HatchSegment>> hatchPatternSegments(
    const std::vector<HatchPatternLine>& lines, const std::vector<HatchRing>& rings,
    const HatchPatternLimits& limits);

}  // namespace vel::host
