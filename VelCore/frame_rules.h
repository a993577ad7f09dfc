// The pure rules of frame recognition: name lookup, the arrangement text, sheet ordering on
// bounding boxes, the drawing scale of a frame, and stripping a number off a text.
#pragma once

#include <optional>
#include <vector>

#include "vel/automation.h"

namespace vel::core {

// Index of the first element naming `name` (case-insensitive by folding, nothing trimmed), or -1.
// With a separator, an element that contains it is compared piece by piece (empty pieces kept).
Integer matchName(const Text& name, const std::vector<Text>& list, const Text& separator);

struct ArrangeSpec {
  VBool xFlag = kFalse;
  VBool yFlag = kFalse;
  Integer mode = 0;
};
// "X;Y;MODE": X and Y are true when the item, trimmed, is exactly "0"; MODE trimmed as an Integer.
// nullopt when fewer than three items are given or the mode is not a number.
std::optional<ArrangeSpec> parseArrangeText(const Text& text);

struct Box {
  double left = 0, bottom = 0, right = 0, top = 0;
  double width() const { return right - left; }
  double height() const { return top - bottom; }
};

enum class Grouping { Exact, Tolerant };

// Sorts `order` (indexes into `boxes`) in place with the two literal selection-sort passes the
// arrangement is defined by, so that equal keys come out exactly as those passes leave them.
// Modes: 1 by left edge, 2 by bottom edge, 3 rows, 4 columns; the X flag (exactly -1) puts the
// smallest left edge first, the Y flag (exactly -1) the largest bottom edge first.
void arrangeOrder(std::vector<std::size_t>& order, const std::vector<Box>& boxes, Integer mode,
                  VBool xFlag, VBool yFlag, Grouping grouping);

// Drawing units per paper millimetre for a frame on a paper; 0 means scale to fit. Runtime
// error 11 when a frame side is 0 or the paper fits none of the standard size bands.
double drawingScale(double paperWidth, double paperHeight, Long frameWidth, Long frameHeight,
                    VBool fit);

// The text, trimmed of spaces, without the run of digits 0-9 at its start (or at its end).
Text stripNumber(const Text& text, VBool fromEnd);

}  // namespace vel::core
