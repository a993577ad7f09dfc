// The pure rules of the drafting tools: where an aligned entity is moved from, where a
// distributed text goes, the text a renumbered text receives, what a title-block attribute
// receives by its marked position, and the cells of the block quantity table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vel/automation.h"

namespace vel::core {

enum class AlignMode { Left, HCenter, Right, Top, VCenter, Bottom };

// The six mode texts, compared exactly ("左对齐", "水平居中", "右对齐", "顶对齐", "垂直居中",
// "底对齐"); nothing for any other text.
std::optional<AlignMode> parseAlignMode(const Text& text);
bool isCentreMode(AlignMode mode);

// The base point T that an entity with bounding box lo..hi is moved from to the alignment point
// p, so that its edge or centre line lands on p shifted by the offsets (centre modes ignore them).
Point3 alignBasePoint(AlignMode mode, const Point3& lo, const Point3& hi, const Point3& p,
                      double dx, double dy);

// The largest coordinate a tool writes into a drawing. Far beyond any real drawing, and small
// enough that what the host works out from two coordinates (a midpoint, a box's width times its
// height, a squared distance) stays finite: beyond it a saved drawing would hold geometry that
// can no longer be measured, or numbers that no reader takes back.
inline constexpr double kLargestCoordinate = 1e150;

// Every coordinate of the point is finite and within kLargestCoordinate.
bool withinDrawing(const Point3& p);

// An entity with bounding box lo..hi moved from `from` to `to` stays within the drawing.
bool moveStaysWithinDrawing(const Point3& lo, const Point3& hi, const Point3& from,
                            const Point3& to);

// The midpoint of the two picked points, as the centre modes take it.
Point3 midpoint(const Point3& a, const Point3& b);

// The coordinate on the axis that text i (1 to n) of an even distribution from `first` to `last`
// takes. n is at least 2.
double distributedCoordinate(double first, double last, long i, long n);

// The new content of a renumbered text, or nothing when it keeps its content: `fixed` and the
// counter joined (prefix mode: fixed text first), a counter of 0 in prefix mode dropping a
// trailing "-" of the fixed text or, without one, leaving the text alone.
std::optional<Text> numberedText(const Text& fixed, long counter, bool prefixMode);

// The text an attribute at a marked-tag position receives in frame i of n, or nothing (an empty
// fixed text, or a position from 6 on).
std::optional<Text> markedText(long position, const Text& fixed1, const Text& fixed2,
                               const Text& fixed3, long i, long n);

// The leading number of a text as the runtime's Val reads it ("3.5", " 2e1x"); 0 without one.
double leadingNumber(const Text& text);

// A whole number of a width list as the runtime's CInt reads it: rounded half to even, failure 13
// when it is not a number, 6 when it does not fit 16 bits.
Integer wholeNumber(const Text& text);

}  // namespace vel::core
