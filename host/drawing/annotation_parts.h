// Annotations drawn the way a dimension is drawn through its anonymous block: each becomes a
// block of plain entities (lines, arrowhead solids and blocks, texts, frames, block references)
// in the annotation's own coordinates, on layer 0 and by block, so that the annotation's layer,
// colour, lineweight and linetype show through them. The renderer draws that block and the
// bounding box boxes it, so what is plotted and what is boxed cannot disagree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/drawing/drawing.h"
#include "host/drawing/text_metrics.h"

namespace vel::host {

// LEADER: its vertices as lines, and the dimension style's leader arrow at the first vertex
// (DIMLDRBLK, else DIMBLK, else a closed filled arrow) when its arrowhead flag is set.
Block annotationBlock(const Drawing& d, const Leader& leader, TextMeasurer& measurer);
// MULTILEADER: each leader line to its landing, the dogleg, an arrowhead at each line's start,
// and the content: its multi-line text, or its block.
Block annotationBlock(const Drawing& d, const MultiLeader& leader, TextMeasurer& measurer);
// ACAD_TABLE: a reference to its *T block at the table's insertion point.
Block annotationBlock(const Drawing& d, const Table& table, TextMeasurer& measurer);
// TOLERANCE: one framed box per %%v-separated part, one row per ^J-separated line, rows as high
// as twice the style's text height, the GDT symbols as the nearest common characters.
Block annotationBlock(const Drawing& d, const Tolerance& frame, TextMeasurer& measurer);

// A feature control frame's text as rows of boxes; each box's text is as a single-line text holds
// it (%% codes kept), with the GDT symbols as their characters and empty boxes left out.
std::vector<std::vector<std::string>> toleranceBoxes(std::string_view text);

}  // namespace vel::host
