// A hatch made by hand in the bits of an R2010 file, with every kind of boundary edge (the
// samples only hold line edges and polylines) and a pattern, read back through the DXF reader;
// then the same bits damaged, which must stop the object with an overrun, never read past it.
#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <variant>

#include "dwg/bit_writer.h"
#include "host/drawing/drawing.h"
#include "host/dwg/kind_decoders_c.h"
#include "host/dxf/dxf_reader.h"

namespace vel::dwg {
namespace {

using test::BitWriter;
constexpr double kPi = std::numbers::pi;

// How the hand-made hatch is spoiled.
struct Damage {
  std::int32_t pathCount = 1;
  unsigned edgeType = 2;         // the second edge: an arc
  std::size_t keepDataBits = 0;  // 0: all
};

struct Bits {
  BitWriter data, strings, handles;
};

Bits hatchBits(const Damage& damage = {}) {
  Bits b;
  BitWriter& d = b.data;
  // Gradient: off.
  d.BL(0);
  d.BL(0);
  d.BD(0);
  d.BD(0);
  d.BL(0);
  d.BD(0);
  d.BL(0);
  b.strings.TU("");
  d.BD(0);         // elevation
  d.BD3(0, 0, 1);  // extrusion
  b.strings.TU("USER");
  d.B(false);  // solid
  d.B(false);  // associative
  d.BL(damage.pathCount);
  d.BL(1);  // external, made of edges
  d.BL(4);
  d.RC(1);  // line
  d.RD2(0, 0);
  d.RD2(10, 0);
  d.RC(damage.edgeType);  // arc
  d.RD2(10, 5);
  d.BD(5);
  d.BD(-kPi / 2);
  d.BD(kPi / 2);
  d.B(true);
  d.RC(3);  // ellipse
  d.RD2(5, 10);
  d.RD2(5, 0);
  d.BD(0.5);
  d.BD(0);
  d.BD(kPi);
  d.B(true);
  d.RC(4);  // spline
  d.BL(3);
  d.B(true);  // rational
  d.B(false);
  d.BL(4);
  d.BL(2);
  for (double k : {0.0, 0.0, 1.0, 1.0}) d.BD(k);
  d.RD2(0, 10);
  d.BD(1);
  d.RD2(0, 0);
  d.BD(1);
  d.BL(1);  // fit points (R2010)
  d.RD2(0, 5);
  d.RD2(0, -1);
  d.RD2(0, -1);
  d.BL(1);  // boundary objects
  b.handles.H(4, 0x99);
  d.BS(0);  // style
  d.BS(0);  // user-defined pattern
  d.BD(kPi / 4);
  d.BD(2);
  d.B(false);
  d.BS(1);  // one pattern line
  d.BD(kPi / 4);
  d.BD(0);
  d.BD(0);
  d.BD(-1.5);
  d.BD(1.5);
  d.BS(2);
  d.BD(0.5);
  d.BD(-0.25);
  d.BL(1);  // seed points
  d.RD2(3, 3);
  return b;
}

DecodedObject decode(const Bits& b, std::size_t keepDataBits = 0) {
  DwgFormat format{1024};
  BitReader data(b.data.bytes(), keepDataBits ? keepDataBits : b.data.bitCount());
  BitReader strings(b.strings.bytes(), b.strings.bitCount());
  BitReader handles(b.handles.bytes(), b.handles.bitCount());
  DecodedObject o;
  o.handle = 0x2A;
  ObjectContext c{format, data, strings, handles, o};
  decodeHatch(c);
  return o;
}

// The groups as the entity of a DXF file that holds nothing else.
host::Hatch readBack(const DecodedObject& o) {
  std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n  5\n2A\n100\nAcDbEntity\n  8\n0\n";
  for (const DxfGroup& g : o.groups.groups()) {
    text += std::to_string(g.code) + "\n";
    text += g.value == DxfGroup::Value::Text ? g.text : host::formatHandle(g.target);
    text += "\n";
  }
  text += "  0\nENDSEC\n  0\nEOF\n";
  host::Drawing d = dxf::readDxf(text, "hatch.dxf");
  for (const auto& b : d.blocks)
    for (const auto& e : b->entities)
      if (const auto* h = std::get_if<host::Hatch>(&e->data)) return *h;
  ADD_FAILURE() << "no hatch read back";
  return {};
}

TEST(HatchBits, EveryEdgeKindAndThePatternReadBackAsTheModelWantsThem) {
  host::Hatch h = readBack(decode(hatchBits()));
  EXPECT_EQ(h.pattern, "USER");
  EXPECT_FALSE(h.solidFill);
  EXPECT_EQ(h.patternType, 0);
  EXPECT_DOUBLE_EQ(h.patternAngle, 45);  // degrees in DXF
  EXPECT_DOUBLE_EQ(h.patternScale, 2);
  ASSERT_EQ(h.paths.size(), 1u);
  const auto& edges = h.paths[0].edges;
  ASSERT_EQ(edges.size(), 4u);
  using Kind = host::HatchEdge::Kind;
  EXPECT_EQ(edges[0].kind, Kind::Line);
  EXPECT_DOUBLE_EQ(edges[0].end.x, 10);
  EXPECT_EQ(edges[1].kind, Kind::Arc);
  EXPECT_DOUBLE_EQ(edges[1].radius, 5);
  EXPECT_DOUBLE_EQ(edges[1].startAngle, -90);
  EXPECT_DOUBLE_EQ(edges[1].endAngle, 90);
  EXPECT_TRUE(edges[1].counterClockwise);
  EXPECT_EQ(edges[2].kind, Kind::Ellipse);
  EXPECT_DOUBLE_EQ(edges[2].majorAxis.x, 5);
  EXPECT_DOUBLE_EQ(edges[2].ratio, 0.5);
  EXPECT_DOUBLE_EQ(edges[2].endAngle, 180);
  EXPECT_EQ(edges[3].kind, Kind::Spline);
  ASSERT_EQ(edges[3].controlPoints.size(), 2u);
  EXPECT_DOUBLE_EQ(edges[3].controlPoints[0].y, 10);
  ASSERT_EQ(h.patternLines.size(), 1u);
  EXPECT_DOUBLE_EQ(h.patternLines[0].angle, 45);
  EXPECT_DOUBLE_EQ(h.patternLines[0].offset.y, 1.5);
  EXPECT_EQ(h.patternLines[0].dashes, (std::vector<double>{0.5, -0.25}));
  EXPECT_FALSE(h.gradient.has_value());
}

TEST(HatchBits, TheBoundaryObjectAndTheSeedPointKeepTheirPlaces) {
  DecodedObject o = decode(hatchBits());
  std::optional<std::uint64_t> source;
  int seeds = -1;
  const auto& g = o.groups.groups();
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].code == 330) source = g[i].target;
    if (g[i].code == 98) seeds = std::stoi(g[i].text);
  }
  EXPECT_EQ(source, 0x99u);
  EXPECT_EQ(seeds, 1);
}

TEST(HatchBits, DamagedCountsTypesAndEndsStopTheObject) {
  struct Case {
    const char* what;
    Damage damage;
  };
  const Case cases[] = {
      {"a path count far beyond the object", {1000000, 2, 0}},
      {"a negative path count", {-1, 2, 0}},
      {"an edge of no known type", {1, 9, 0}},
      {"the data cut in the second edge", {1, 2, 200}},
  };
  for (const auto& c : cases) {
    Bits b = hatchBits(c.damage);
    EXPECT_THROW(decode(b, c.damage.keepDataBits), BitOverrun) << c.what;
  }
}

}  // namespace
}  // namespace vel::dwg
