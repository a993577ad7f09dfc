// Where a single-line text's glyphs go: the map from glyph space (x the pen travel along the
// baseline, y upwards, both in text heights) to the text's own coordinates, from its height, width
// factor, oblique angle, rotation, mirroring and alignment. Bounding boxes and plots share it, so
// a plotted text fills exactly the box the host reports.
#pragma once

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/drawing/text_metrics.h"

namespace vel::host {

// advance and descent in text heights, as the font measures the text.
Affine textGlyphMap(const TextData& t, double advance, double descent);

// The fonts of the named text style; empty names when the drawing has no such style.
TextFont textFontOf(const Drawing& d, const std::string& styleName);

}  // namespace vel::host
