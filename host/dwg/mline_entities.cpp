// MLINE and MLINESTYLE. A multiline's vertices carry, per element of its style, the parameters
// that place that element (the first is its offset along the miter); the style's flags are
// numbered differently in the file than in DXF, where the model reads them.
#include <array>
#include <utility>

#include "host/dwg/kind_decoders_c.h"

namespace vel::dwg {
namespace {

constexpr std::size_t kMinVertex = 9 * 2;  // nine bitdoubles of at least two bits

void readParameters(BitReader& d, DxfGroups& out, int countCode, int valueCode) {
  std::size_t n = checkedCount(d.BS(), d, 2);
  out.integer(countCode, static_cast<std::int64_t>(n));
  for (std::size_t k = 0; k < n; ++k) out.real(valueCode, d.BD());
}

// File bit → DXF bit: joints and fill trade places, and so do the round and inner-arc caps.
int dxfStyleFlags(int fileFlags) {
  static constexpr std::array<std::pair<int, int>, 8> kBits = {{
      {1, 2},
      {2, 1},
      {16, 16},
      {32, 64},
      {64, 32},
      {256, 256},
      {512, 1024},
      {1024, 512},
  }};
  int out = 0;
  for (auto [file, dxf] : kBits)
    if (fileFlags & file) out |= dxf;
  return out;
}

std::string linetypeOfIndex(int index) {
  if (index == 32767) return "BYLAYER";
  if (index == 32766) return "BYBLOCK";
  return "CONTINUOUS";
}

}  // namespace

void decodeMLine(ObjectContext& c) {
  BitReader& d = c.data;
  double scale = d.BD();
  int justification = d.RC();
  Point3 base = d.BD3();
  Point3 extrusion = d.BD3();
  int flags = d.BS();
  int lines = d.RC();
  std::size_t vertices = checkedCount(d.BS(), d, kMinVertex);

  DxfGroups body;
  for (std::size_t k = 0; k < vertices; ++k) {
    body.point(11, d.BD3());
    body.point(12, d.BD3());
    body.point(13, d.BD3());
    for (int e = 0; e < lines; ++e) {
      readParameters(d, body, 74, 41);
      readParameters(d, body, 75, 42);
    }
  }
  std::uint64_t style = c.ref();

  DxfGroups& out = c.out();
  out.text(100, "AcDbMline");
  out.nameOf(2, style);
  out.handle(340, style);
  out.real(40, scale);
  out.integer(70, justification);
  out.integer(71, flags);
  out.integer(72, static_cast<std::int64_t>(vertices));
  out.integer(73, lines);
  out.point(10, base);
  out.real(210, extrusion.x);
  out.real(220, extrusion.y);
  out.real(230, extrusion.z);
  for (auto& g : body.groups()) out.groups().push_back(std::move(g));
}

void decodeMLineStyle(ObjectContext& c) {
  BitReader& d = c.data;
  std::string name = c.text();
  std::string description = c.text();
  int flags = d.BS();
  CmColor fill = c.color();
  double startAngle = d.BD();
  double endAngle = d.BD();
  int lines = d.RC();

  c.object.name = name;
  DxfGroups& out = c.out();
  out.text(100, "AcDbMlineStyle");
  out.text(2, name);
  out.integer(70, dxfStyleFlags(flags));
  out.text(3, description);
  out.integer(62, fill.index);
  if (fill.hasRgb) out.integer(420, fill.rgb);
  out.real(51, startAngle * 180.0 / 3.14159265358979323846);
  out.real(52, endAngle * 180.0 / 3.14159265358979323846);
  out.integer(71, lines);
  for (int k = 0; k < lines; ++k) {
    out.real(49, d.BD());
    CmColor color = c.color();
    out.integer(62, color.index);
    if (color.hasRgb) out.integer(420, color.rgb);
    if (c.format.r2018())
      out.nameOf(6, c.ref());
    else
      out.text(6, linetypeOfIndex(d.BS()));
  }
}

}  // namespace vel::dwg
