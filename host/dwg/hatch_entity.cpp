// HATCH: boundary paths (edges or polylines), pattern lines, seed points and the gradient. The
// file keeps angles in radians; DXF shows the pattern and edge angles in degrees but the
// gradient angle in radians, and the model reads them as DXF has them.
#include <numbers>
#include <vector>

#include "host/dwg/kind_decoders_c.h"
#include "host/dwg/nearest_aci.h"

namespace vel::dwg {

// Turns a decoded count into a size only after proving the reader still holds that many items of
// at least minBitsEach bits; dividing the bits left avoids an overflowing product. Example: with
// 1000 bits left and 128 bits per point, at most 7 points pass. A count of 8 throws BitOverrun, as
// does any negative count, so a corrupt count fails before a loop reads or allocates.
std::size_t checkedCount(std::int64_t count, const BitReader& from, std::size_t minBitsEach) {
  if (count < 0 || static_cast<std::uint64_t>(count) > from.bitsLeft() / minBitsEach)
    throw BitOverrun("a count larger than the object can hold");
  return static_cast<std::size_t>(count);
}

// Packs a color into one 32-bit word whose top byte tells the case. Example: index 5 gives
// 0xC3000005, and an RGB color is ORed under 0xC2000000.
std::uint32_t readRawColor(ObjectContext& c) {
  CmColor col = c.color();
  if (col.hasRgb) return 0xC2000000u | col.rgb;
  if (col.index == 256) return 0xC0000000u;
  if (col.index == 0) return 0xC1000000u;
  return 0xC3000000u | static_cast<std::uint8_t>(col.index);
}

namespace {

double degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

// The shortest item of each run, in bits: an edge type byte, a raw 2D point ...
constexpr std::size_t kMinEdge = 8;
// A raw 2D point: two raw 64-bit doubles.
constexpr std::size_t kMinPoint = 128;
// The two-bit code of a bit double that needs no further bits.
constexpr std::size_t kMinDouble = 2;
constexpr std::size_t kMinRef = 8;

// Writes one edge under its DXF type in group 72: 1 a line, 2 a circular arc, 3 an elliptic arc, 4
// a spline, with arc angles turned into degrees. A spline writes weights (42) only when rational,
// and from R2010 fit points, with the two tangents only if there is a fit point. Any other type
// throws, since its length is unknown and the rest would be misread.
void readEdge(ObjectContext& c, DxfGroups& out) {
  BitReader& d = c.data;
  int type = d.RC();
  out.integer(72, type);
  switch (type) {
    case 1:
      out.point(10, d.RD2());
      out.point(11, d.RD2());
      break;
    case 2: {
      out.point(10, d.RD2());
      out.real(40, d.BD());
      out.real(50, degrees(d.BD()));
      out.real(51, degrees(d.BD()));
      out.integer(73, d.B());
      break;
    }
    case 3:
      out.point(10, d.RD2());
      out.point(11, d.RD2());
      out.real(40, d.BD());
      out.real(50, degrees(d.BD()));
      out.real(51, degrees(d.BD()));
      out.integer(73, d.B());
      break;
    case 4: {
      out.integer(94, d.BL());
      bool rational = d.B();
      out.integer(73, rational);
      out.integer(74, d.B());
      std::size_t knots = checkedCount(d.BL(), d, kMinDouble);
      std::size_t points = checkedCount(d.BL(), d, kMinPoint);
      out.integer(95, static_cast<std::int64_t>(knots));
      out.integer(96, static_cast<std::int64_t>(points));
      for (std::size_t k = 0; k < knots; ++k) out.real(40, d.BD());
      for (std::size_t k = 0; k < points; ++k) {
        out.point(10, d.RD2());
        if (rational) out.real(42, d.BD());
      }
      if (c.format.r2010()) {
        std::size_t fits = checkedCount(d.BL(), d, kMinPoint);
        out.integer(97, static_cast<std::int64_t>(fits));
        for (std::size_t k = 0; k < fits; ++k) out.point(11, d.RD2());
        if (fits > 0) {
          out.point(12, d.RD2());
          out.point(13, d.RD2());
        }
      }
      break;
    }
    default:
      throw BitOverrun("a hatch edge of unknown type " + std::to_string(type));
  }
}

// One boundary path; returns its flags.
int readPath(ObjectContext& c, DxfGroups& out) {
  BitReader& d = c.data;
  int flags = d.BL();
  out.integer(92, flags);
  // Flag bit 2 marks a polyline path, written as 72, 73 and 93 though read as bulge flag, closed
  // flag and count. A bulge (42) follows each vertex only when the bulge flag is set; otherwise
  // the path is a list of edges.
  if (flags & 2) {
    bool bulges = d.B();
    bool closed = d.B();
    std::size_t n = checkedCount(d.BL(), d, kMinPoint);
    out.integer(72, bulges);
    out.integer(73, closed);
    out.integer(93, static_cast<std::int64_t>(n));
    for (std::size_t k = 0; k < n; ++k) {
      out.point(10, d.RD2());
      if (bulges) out.real(42, d.BD());
    }
  } else {
    std::size_t n = checkedCount(d.BL(), d, kMinEdge);
    out.integer(93, static_cast<std::int64_t>(n));
    for (std::size_t k = 0; k < n; ++k) readEdge(c, out);
  }
  // The source handles come from the handle stream, so their count is checked against that reader,
  // not the data.
  std::size_t sources = checkedCount(d.BL(), c.handles, kMinRef);
  out.integer(97, static_cast<std::int64_t>(sources));
  for (std::size_t k = 0; k < sources; ++k) out.handle(330, c.ref());
  return flags;
}

void readPatternLines(BitReader& d, DxfGroups& out) {
  std::size_t lines = checkedCount(d.BS(), d, 8);
  out.integer(78, static_cast<std::int64_t>(lines));
  for (std::size_t k = 0; k < lines; ++k) {
    out.real(53, degrees(d.BD()));
    Point2 base = d.BD2();
    Point2 offset = d.BD2();
    out.real(43, base.x);
    out.real(44, base.y);
    out.real(45, offset.x);
    out.real(46, offset.y);
    std::size_t dashes = checkedCount(d.BS(), d, kMinDouble);
    out.integer(79, static_cast<std::int64_t>(dashes));
    for (std::size_t i = 0; i < dashes; ++i) out.real(49, d.BD());
  }
}

// The gradient leads the object in the file but closes the record in DXF.
struct Gradient {
  std::int32_t enabled = 0, reserved = 0, oneColor = 0;
  double angle = 0, shift = 0, tint = 0;
  struct Stop {
    double value;
    CmColor color;
  };
  std::vector<Stop> stops;
  std::string name;
};

Gradient readGradient(ObjectContext& c) {
  BitReader& d = c.data;
  Gradient g;
  g.enabled = d.BL();
  g.reserved = d.BL();
  g.angle = d.BD();
  g.shift = d.BD();
  g.oneColor = d.BL();
  g.tint = d.BD();
  std::size_t n = checkedCount(d.BL(), d, 8);
  for (std::size_t k = 0; k < n; ++k) {
    double value = d.BD();
    g.stops.push_back({value, c.color()});
  }
  g.name = c.text();
  return g;
}

void writeGradient(const Gradient& g, DxfGroups& out) {
  out.integer(450, g.enabled);
  out.integer(451, g.reserved);
  out.real(460, g.angle);
  out.real(461, g.shift);
  out.integer(452, g.oneColor);
  out.real(462, g.tint);
  out.integer(453, static_cast<std::int64_t>(g.stops.size()));
  for (const auto& s : g.stops) {
    out.real(463, s.value);
    // An RGB stop with index 0 gets the nearest index from nearestAci for group 63, and the RGB
    // itself follows in 421.
    out.integer(63, s.color.hasRgb && s.color.index == 0 ? nearestAci(s.color.rgb) : s.color.index);
    if (s.color.hasRgb) out.integer(421, s.color.rgb);
  }
  out.text(470, g.name);
}

}  // namespace

void decodeHatch(ObjectContext& c) {
  BitReader& d = c.data;
  Gradient gradient;
  // From R2004 the gradient comes first in the data and must be read to reach the fields after it,
  // even when it is disabled and never written.
  if (c.format.r2004()) gradient = readGradient(c);
  double z = d.BD();
  Point3 extrusion = d.BD3();
  std::string name = c.text();
  bool solid = d.B();
  bool associative = d.B();

  DxfGroups& out = c.out();
  out.text(100, "AcDbHatch");
  out.point(10, Point3{0, 0, z});
  // Written as three reals every time, unlike DxfGroups::extrusion, which drops the default.
  out.real(210, extrusion.x);
  out.real(220, extrusion.y);
  out.real(230, extrusion.z);
  out.text(2, name);
  out.integer(70, solid);
  out.integer(71, associative);
  std::size_t paths = checkedCount(d.BL(), d, 6);
  out.integer(91, static_cast<std::int64_t>(paths));
  bool derived = false;
  // Bit 4 in any path's flags makes the hatch carry a real, written as group 47 after the pattern
  // data.
  for (std::size_t k = 0; k < paths; ++k) derived |= (readPath(c, out) & 4) != 0;

  out.integer(75, d.BS());
  out.integer(76, d.BS());
  // A solid fill has no pattern angle, scale, double flag or pattern lines in the data.
  if (!solid) {
    out.real(52, degrees(d.BD()));
    out.real(41, d.BD());
    out.integer(77, d.B());
    readPatternLines(d, out);
  }
  if (derived) out.real(47, d.BD());
  std::size_t seeds = checkedCount(d.BL(), d, kMinPoint);
  out.integer(98, static_cast<std::int64_t>(seeds));
  for (std::size_t k = 0; k < seeds; ++k) out.point(10, d.RD2());
  if (gradient.enabled) writeGradient(gradient, out);
}

}  // namespace vel::dwg
