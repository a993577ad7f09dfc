// Where a single-line text's glyphs go: the map from glyph space (x the pen travel along the
// baseline, y upwards, both in cap heights) to the text's own coordinates, from its height, width
// factor, oblique angle, rotation, mirroring and alignment. Bounding boxes and plots share it, so
// a plotted text fills exactly the box the host reports.
#pragma once

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"

namespace vel::host {

// advance and descent in cap heights, as the font measures the text.
Affine textGlyphMap(const TextData& t, double advance, double descent);

}  // namespace vel::host
