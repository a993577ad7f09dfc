// Where a multi-line text's glyphs go, as the host lays it out: paragraphs wrapped at the box
// width, lines 5/3 of their height times the spacing factor apart, aligned by the attachment
// point or the paragraph's own alignment, stacked fractions and tolerances at 0.7 of the height.
// Bounding boxes and plots both take their MTEXT from here, so what is plotted fills the box the
// host reports.
#pragma once

#include <utility>
#include <vector>

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/drawing/text_metrics.h"

namespace vel::host {

// Glyphs and the map from their glyph space (text_metrics.h) to the text's plane: the origin at
// the insertion point, x along the text's direction, in drawing units.
struct MTextGlyphs {
  std::vector<PlacedGlyph> glyphs;
  Affine toPlane;
};

// A fraction's bar, in the text's plane.
struct MTextBar {
  Vec3 from, to;
};

struct MTextLayout {
  std::vector<MTextGlyphs> runs;
  std::vector<MTextBar> bars;
  // In the text's plane: each line from its baseline to its height across its advance, and the
  // stacks' ink and bars; invalid when nothing shows.
  Box3 box;
  Affine toModel;  // the text's plane to the entity's coordinates (direction, insertion point)
};

// styleWidthFactor: the text style's width factor (MTEXT has none of its own).
MTextLayout layoutMText(const MText& text, const TextFont& font, double styleWidthFactor,
                        TextMeasurer& measurer);

// Line breaking on its own: each atom is a character (0 for a stack, which never breaks) and its
// advance. A line may break after spaces and before or after CJK characters (not before closing
// punctuation); spaces at a line's end hang past the width; a word wider than the width keeps a
// line of its own. Lines as [begin, end) atom ranges, all atoms in order.
struct WrapAtom {
  char32_t ch = 0;
  double width = 0;
};
std::vector<std::pair<size_t, size_t>> wrapAtoms(const std::vector<WrapAtom>& atoms, double width);

}  // namespace vel::host
