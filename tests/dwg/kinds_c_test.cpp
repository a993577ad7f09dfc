// Hatches, multilines, wipeouts, images and multileaders of the sample drawings, read from the DWG
// and from the DXF twin the CAD program saved of the same drawing: every entity of these kinds must
// come out of both with the same values for what the model draws. A second part decodes hand-made
// hatch bits, damaged, and wants a problem on the object, never a read past it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dwg/dwg_fixtures.h"
#include "host/drawing/drawing.h"
#include "host/dwg/dwg_sections.h"
#include "host/dwg/dwg_to_dxf.h"
#include "host/dxf/dxf_reader.h"

namespace vel::dwg {
namespace {

using namespace vel::host;

// Reads the whole gzip file into memory in 64 KiB chunks. A file that cannot be opened gives an
// empty string. A read error ends the loop like end of file, keeping what was already read.
std::string gunzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return {};
  std::string out;
  char buffer[1 << 16];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  gzclose(f);
  return out;
}

// Holds both drawings for as long as entity pointers taken from them are in use, plus the
// converter's warnings.
struct Pair {
  Drawing fromDwg, twin;
  std::vector<std::string> warnings;
};

Pair readSample(const std::string& version) {
  std::string file = test::sample("sample_" + version + ".dwg");
  DwgSections s = readDwgSections(file, version);
  DwgParts parts;
  // The version number is the magic after its first two characters: "AC1015" gives 1015.
  parts.format.version = std::stoi(s.magic.substr(2));
  parts.maintenance = s.maintenanceVersion;
  parts.codePage = s.codePage;
  parts.header = s.header;
  parts.classes = s.classes;
  parts.handles = s.handles;
  parts.objects = s.objects;
  // The converted text goes back through the same DXF reader as the twin, so both sides reach the
  // model by one path and differ only by their source.
  DxfFromDwg converted = convertToDxf(parts);
  Pair p;
  p.fromDwg = dxf::readDxf(converted.text, version + ".dwg");
  p.twin = dxf::readDxf(gunzip(test::samplePath("sample_" + version + "_ascii.dxf.gz")),
                        version + ".dxf");
  p.warnings = converted.warnings;
  return p;
}

// The pointers point into d and are valid only while d lives. When two entities share a handle,
// the later one wins.
std::map<Handle, const Entity*> entitiesByHandle(const Drawing& d) {
  std::map<Handle, const Entity*> out;
  for (const auto& b : d.blocks)
    for (const auto& e : b->entities) out[e->handle] = e.get();
  return out;
}

// Reals agree to 1e-9 relative (absolute below 1).
::testing::AssertionResult near(double a, double b) {
  // At 1e6, a difference of 1e-3 passes. Near zero, 5e-10 against 0 passes because the floor is
  // absolute.
  if (std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b;
}

void expectNear(const Vec3& a, const Vec3& b, const std::string& what) {
  EXPECT_TRUE(near(a.x, b.x)) << what << " x";
  EXPECT_TRUE(near(a.y, b.y)) << what << " y";
  EXPECT_TRUE(near(a.z, b.z)) << what << " z";
}

// ASSERT_EQ returns only from this helper, so the caller goes on. Values are compared only when
// the sizes match.
void expectSame(const std::vector<double>& a, const std::vector<double>& b, const std::string& w) {
  ASSERT_EQ(a.size(), b.size()) << w;
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(near(a[i], b[i])) << w << " [" << i << "]";
}

// Each ASSERT_EQ on a size leaves this comparison at once, so the indexing after it never runs
// past the shorter list.
void compareHatch(const Hatch& a, const Hatch& b, const std::string& w) {
  EXPECT_EQ(a.pattern, b.pattern) << w;
  EXPECT_EQ(a.solidFill, b.solidFill) << w;
  EXPECT_EQ(a.style, b.style) << w;
  EXPECT_EQ(a.patternType, b.patternType) << w;
  EXPECT_EQ(a.patternDouble, b.patternDouble) << w;
  EXPECT_TRUE(near(a.elevation, b.elevation)) << w;
  EXPECT_TRUE(near(a.patternAngle, b.patternAngle)) << w;
  EXPECT_TRUE(near(a.patternScale, b.patternScale)) << w;
  ASSERT_EQ(a.paths.size(), b.paths.size()) << w;
  for (std::size_t i = 0; i < a.paths.size(); ++i) {
    const HatchPath &p = a.paths[i], &q = b.paths[i];
    std::string pw = w + " path " + std::to_string(i);
    EXPECT_EQ(p.flags, q.flags) << pw;
    EXPECT_EQ(p.closed, q.closed) << pw;
    ASSERT_EQ(p.vertices.size(), q.vertices.size()) << pw;
    // Polyline path vertices are compared on x, y and bulge only.
    for (std::size_t k = 0; k < p.vertices.size(); ++k) {
      EXPECT_TRUE(near(p.vertices[k].x, q.vertices[k].x)) << pw;
      EXPECT_TRUE(near(p.vertices[k].y, q.vertices[k].y)) << pw;
      EXPECT_TRUE(near(p.vertices[k].bulge, q.vertices[k].bulge)) << pw;
    }
    ASSERT_EQ(p.edges.size(), q.edges.size()) << pw;
    for (std::size_t k = 0; k < p.edges.size(); ++k) {
      const HatchEdge &e = p.edges[k], &f = q.edges[k];
      std::string ew = pw + " edge " + std::to_string(k);
      EXPECT_EQ(e.kind, f.kind) << ew;
      // Every geometric field is compared whatever the edge kind, so fields an edge kind does not
      // use must also agree.
      expectNear(e.start, f.start, ew);
      expectNear(e.end, f.end, ew);
      expectNear(e.center, f.center, ew);
      expectNear(e.majorAxis, f.majorAxis, ew);
      EXPECT_TRUE(near(e.radius, f.radius)) << ew;
      EXPECT_TRUE(near(e.ratio, f.ratio)) << ew;
      EXPECT_TRUE(near(e.startAngle, f.startAngle)) << ew;
      EXPECT_TRUE(near(e.endAngle, f.endAngle)) << ew;
      EXPECT_EQ(e.counterClockwise, f.counterClockwise) << ew;
      ASSERT_EQ(e.controlPoints.size(), f.controlPoints.size()) << ew;
      for (std::size_t j = 0; j < e.controlPoints.size(); ++j)
        expectNear(e.controlPoints[j], f.controlPoints[j], ew);
    }
  }
  ASSERT_EQ(a.patternLines.size(), b.patternLines.size()) << w;
  for (std::size_t i = 0; i < a.patternLines.size(); ++i) {
    const HatchPatternLine &l = a.patternLines[i], &m = b.patternLines[i];
    std::string lw = w + " pattern line " + std::to_string(i);
    EXPECT_TRUE(near(l.angle, m.angle)) << lw;
    expectNear(l.base, m.base, lw);
    expectNear(l.offset, m.offset, lw);
    expectSame(l.dashes, m.dashes, lw);
  }
  // Both sides must have a gradient, or neither, before either is dereferenced.
  ASSERT_EQ(a.gradient.has_value(), b.gradient.has_value()) << w;
  if (a.gradient) {
    EXPECT_EQ(a.gradient->name, b.gradient->name) << w;
    EXPECT_EQ(a.gradient->oneColor, b.gradient->oneColor) << w;
    EXPECT_EQ(a.gradient->colors, b.gradient->colors) << w;
    EXPECT_TRUE(near(a.gradient->angle, b.gradient->angle)) << w;
    EXPECT_TRUE(near(a.gradient->shift, b.gradient->shift)) << w;
    EXPECT_TRUE(near(a.gradient->tint, b.gradient->tint)) << w;
  }
}

// Compares the style by name and by handle, then every vertex with its per-element and fill
// parameter lists, each list matched in size first.
void compareMLine(const MLine& a, const MLine& b, const std::string& w) {
  EXPECT_EQ(a.styleName, b.styleName) << w;
  EXPECT_EQ(a.styleHandle, b.styleHandle) << w;
  EXPECT_EQ(a.justification, b.justification) << w;
  EXPECT_EQ(a.flags, b.flags) << w;
  EXPECT_TRUE(near(a.scale, b.scale)) << w;
  expectNear(a.start, b.start, w);
  ASSERT_EQ(a.vertices.size(), b.vertices.size()) << w;
  for (std::size_t i = 0; i < a.vertices.size(); ++i) {
    const MLineVertex &v = a.vertices[i], &u = b.vertices[i];
    std::string vw = w + " vertex " + std::to_string(i);
    expectNear(v.point, u.point, vw);
    expectNear(v.direction, u.direction, vw);
    expectNear(v.miter, u.miter, vw);
    ASSERT_EQ(v.elementParams.size(), u.elementParams.size()) << vw;
    for (std::size_t k = 0; k < v.elementParams.size(); ++k)
      expectSame(v.elementParams[k], u.elementParams[k], vw);
    ASSERT_EQ(v.fillParams.size(), u.fillParams.size()) << vw;
    for (std::size_t k = 0; k < v.fillParams.size(); ++k)
      expectSame(v.fillParams[k], u.fillParams[k], vw);
  }
}

// Compares placement, the u and v vectors, pixel size and boundary points in order.
void compareWipeout(const Wipeout& a, const Wipeout& b, const std::string& w) {
  expectNear(a.insert, b.insert, w);
  expectNear(a.u, b.u, w);
  expectNear(a.v, b.v, w);
  EXPECT_TRUE(near(a.pixelsWide, b.pixelsWide)) << w;
  EXPECT_TRUE(near(a.pixelsHigh, b.pixelsHigh)) << w;
  ASSERT_EQ(a.boundary.size(), b.boundary.size()) << w;
  for (std::size_t i = 0; i < a.boundary.size(); ++i) expectNear(a.boundary[i], b.boundary[i], w);
}

void expectPoints(const std::vector<Vec3>& a, const std::vector<Vec3>& b, const std::string& w) {
  ASSERT_EQ(a.size(), b.size()) << w;
  for (std::size_t i = 0; i < a.size(); ++i) expectNear(a[i], b[i], w + " #" + std::to_string(i));
}

// Leaders, their lines and break points are matched in order. A count mismatch at any level ends
// this comparison.
void compareMultiLeader(const MultiLeader& a, const MultiLeader& b, const std::string& w) {
  EXPECT_TRUE(near(a.scale, b.scale)) << w;
  expectNear(a.contentBase, b.contentBase, w + " content base");
  EXPECT_TRUE(near(a.textHeight, b.textHeight)) << w;
  EXPECT_TRUE(near(a.arrowSize, b.arrowSize)) << w;
  EXPECT_TRUE(near(a.landingGap, b.landingGap)) << w;
  EXPECT_EQ(a.hasText, b.hasText) << w;
  EXPECT_EQ(a.text, b.text) << w;
  expectNear(a.textLocation, b.textLocation, w + " text location");
  expectNear(a.textDirection, b.textDirection, w + " text direction");
  EXPECT_TRUE(near(a.textWidth, b.textWidth)) << w;
  EXPECT_TRUE(near(a.textDefinedHeight, b.textDefinedHeight)) << w;
  EXPECT_TRUE(near(a.columnWidth, b.columnWidth)) << w;
  EXPECT_TRUE(near(a.columnGutter, b.columnGutter)) << w;
  expectSame(a.columnSizes, b.columnSizes, w + " columns");
  EXPECT_EQ(a.textStyle, b.textStyle) << w;
  EXPECT_EQ(a.textAlignment, b.textAlignment) << w;
  EXPECT_EQ(a.hasBlock, b.hasBlock) << w;
  EXPECT_EQ(a.block, b.block) << w;
  expectNear(a.blockLocation, b.blockLocation, w + " block location");
  expectNear(a.blockScale, b.blockScale, w + " block scale");
  EXPECT_TRUE(near(a.blockRotation, b.blockRotation)) << w;
  expectSame(a.blockMatrix, b.blockMatrix, w + " block matrix");
  expectNear(a.planeOrigin, b.planeOrigin, w + " plane origin");
  EXPECT_EQ(a.leaderType, b.leaderType) << w;
  EXPECT_EQ(a.landing, b.landing) << w;
  EXPECT_EQ(a.dogleg, b.dogleg) << w;
  EXPECT_TRUE(near(a.doglegLength, b.doglegLength)) << w;
  EXPECT_EQ(a.arrowBlock, b.arrowBlock) << w;
  EXPECT_TRUE(near(a.entityArrowSize, b.entityArrowSize)) << w;
  EXPECT_EQ(a.contentType, b.contentType) << w;
  expectNear(a.entityBlockScale, b.entityBlockScale, w + " entity block scale");
  EXPECT_TRUE(near(a.entityBlockRotation, b.entityBlockRotation)) << w;
  EXPECT_TRUE(near(a.entityScale, b.entityScale)) << w;
  ASSERT_EQ(a.leaders.size(), b.leaders.size()) << w;
  for (std::size_t i = 0; i < a.leaders.size(); ++i) {
    const MLeaderBranch &x = a.leaders[i], &y = b.leaders[i];
    std::string lw = w + " leader " + std::to_string(i);
    expectNear(x.landing, y.landing, lw);
    expectNear(x.doglegDirection, y.doglegDirection, lw);
    EXPECT_TRUE(near(x.doglegLength, y.doglegLength)) << lw;
    expectPoints(x.breaks, y.breaks, lw + " breaks");
    ASSERT_EQ(x.lines.size(), y.lines.size()) << lw;
    for (std::size_t k = 0; k < x.lines.size(); ++k) {
      expectPoints(x.lines[k].vertices, y.lines[k].vertices, lw + " line vertices");
      expectPoints(x.lines[k].breaks, y.lines[k].breaks, lw + " line breaks");
    }
  }
}

// The interpreted values of the object's own tags, by code, until its extended data.
std::multimap<int, std::string> tagsOf(const RawObject& o) {
  // The multimap keeps repeated codes in insertion order, so the nth value of a code in one object
  // pairs with the nth in the other.
  std::multimap<int, std::string> out;
  for (const auto& t : o.preserved) {
    if (t.code == 1001) break;
    out.emplace(t.code, std::string(t.value));
  }
  return out;
}

// Linear search over the drawing's objects. Returns nullptr when no object has the handle.
const RawObject* objectOf(const Drawing& d, Handle h) {
  for (const auto& o : d.objects)
    if (o.handle == h) return &o;
  return nullptr;
}

class TwinKinds : public ::testing::TestWithParam<std::string> {};

// Walks the twin's entities, keeps only the kinds below, finds the same handle in the DWG drawing
// and compares the shared properties and then the kind's own fields.
TEST_P(TwinKinds, EveryEntityOfTheseKindsMatchesTheTwin) {
  Pair p = readSample(GetParam());
  auto dwg = entitiesByHandle(p.fromDwg);
  std::map<std::string, int> compared;
  for (const auto& [handle, twin] : entitiesByHandle(p.twin)) {
    const std::string type(twin->type);
    if (type != "HATCH" && type != "MLINE" && type != "WIPEOUT" && type != "IMAGE" &&
        type != "MULTILEADER" && type != "ACAD_TABLE")
      continue;
    std::string w = GetParam() + " " + type + " " + formatHandle(handle);
    auto it = dwg.find(handle);
    // An entity missing from the DWG ends the whole test here, since there is nothing to compare
    // it with.
    ASSERT_NE(it, dwg.end()) << w << " missing from the DWG";
    const Entity& mine = *it->second;
    EXPECT_EQ(std::string(mine.type), type) << w;
    EXPECT_EQ(std::string(mine.layer), std::string(twin->layer)) << w;
    // The whole colour value must be equal, not only its index.
    EXPECT_EQ(mine.color, twin->color) << w;
    // std::get on the twin throws if the twin holds another kind under the same handle, and gtest
    // reports that as a failure of this test.
    if (auto* a = std::get_if<Hatch>(&mine.data)) compareHatch(*a, std::get<Hatch>(twin->data), w);
    if (auto* a = std::get_if<MLine>(&mine.data)) compareMLine(*a, std::get<MLine>(twin->data), w);
    if (auto* a = std::get_if<Wipeout>(&mine.data))
      compareWipeout(*a, std::get<Wipeout>(twin->data), w);
    // The version strings all have the same width, so the string comparison orders them by number:
    // "AC1021" < "AC1024".
    if (auto* a = std::get_if<Table>(&mine.data)) {
      const Table& b = std::get<Table>(twin->data);
      EXPECT_EQ(a->blockName, b.blockName) << w;
      expectNear(a->insert, b.insert, w);
      // The direction is not compared: the twin's cells repeat group 11 in the same subclass, and
      // the model keeps the last one.
      EXPECT_EQ(a->direction.has_value(), GetParam() < std::string("AC1024")) << w;
    }
    if (auto* a = std::get_if<Boxed<MultiLeader>>(&mine.data))
      compareMultiLeader(*a, std::get<Boxed<MultiLeader>>(twin->data), w);
    // Counts each compared entity by its type name, checked after the loop.
    ++compared[type];
  }
  // Every sample draws all four kinds; a reader that lost them all must not pass.
  EXPECT_EQ(compared["HATCH"], 8);
  // The counts are exact and the same for every version, so an extra or missing entity of these
  // kinds fails too.
  EXPECT_EQ(compared["MLINE"], 3);
  EXPECT_EQ(compared["WIPEOUT"], 1);
  EXPECT_EQ(compared["IMAGE"], 1);
  EXPECT_EQ(compared["MULTILEADER"], 15);
  EXPECT_EQ(compared["ACAD_TABLE"], 2);
}

// For three kinds of non-entity object, compares only the group codes the model reads, matched by
// handle between the two drawings.
TEST_P(TwinKinds, StylesAndDefinitionsKeepWhatTheModelReads) {
  Pair p = readSample(GetParam());
  // MLINESTYLE: flags and element offsets; WIPEOUTVARIABLES: frame display; IMAGEDEF: file, size.
  const std::map<std::string, std::vector<int>> read = {
      {"MLINESTYLE", {2, 70, 49}}, {"WIPEOUTVARIABLES", {70}}, {"IMAGEDEF", {1, 10, 20}}};
  // Counts objects of the listed kinds that were compared, across all kinds together.
  int seen = 0;
  for (const auto& twin : p.twin.objects) {
    auto kind = read.find(twin.type);
    if (kind == read.end()) continue;
    std::string w = GetParam() + " " + twin.type + " " + formatHandle(twin.handle);
    const RawObject* mine = objectOf(p.fromDwg, twin.handle);
    ASSERT_NE(mine, nullptr) << w << " missing from the DWG";
    auto a = tagsOf(*mine), b = tagsOf(twin);
    // For each code, both objects must hold the same number of values; the values are then
    // compared pairwise in order.
    for (int code : kind->second) {
      auto [ai, ae] = a.equal_range(code);
      auto [bi, be] = b.equal_range(code);
      ASSERT_EQ(std::distance(ai, ae), std::distance(bi, be)) << w << " code " << code;
      for (; ai != ae; ++ai, ++bi) {
        char* endA = nullptr;
        char* endB = nullptr;
        double x = std::strtod(ai->second.c_str(), &endA);
        double y = std::strtod(bi->second.c_str(), &endB);
        // Values that parse fully as numbers are compared with near(), so "1.0" and "1" agree.
        // Anything else, such as a file name, must match as text.
        if (*endA == '\0' && *endB == '\0' && endA != ai->second.c_str())
          EXPECT_TRUE(near(x, y)) << w << " code " << code;
        else
          EXPECT_EQ(ai->second, bi->second) << w << " code " << code;
      }
    }
    ++seen;
  }
  // Exactly three such objects are expected in each sample.
  EXPECT_EQ(seen, 3);
}

// Each twin block with an effective name must exist by name in the DWG drawing and carry the same
// effective name.
TEST_P(TwinKinds, AnonymousDynamicBlocksKeepTheirEffectiveName) {
  Pair p = readSample(GetParam());
  std::map<std::string, std::string> mine;
  // Blocks are keyed by name. A repeated name keeps the later block's effective name.
  for (const auto& b : p.fromDwg.blocks) mine[b->name] = b->effectiveName;
  int named = 0;
  for (const auto& b : p.twin.blocks) {
    if (b->effectiveName.empty()) continue;
    ++named;
    ASSERT_TRUE(mine.count(b->name)) << GetParam() << " " << b->name << " missing";
    EXPECT_EQ(mine[b->name], b->effectiveName) << GetParam() << " " << b->name;
  }
  // The test fails if the twin had no block with an effective name, so a sample without one cannot
  // pass unchecked.
  EXPECT_GT(named, 0) << "the samples hold anonymous copies of a dynamic block";
}

// Each of the six sample versions runs every test of this suite.
INSTANTIATE_TEST_SUITE_P(Samples, TwinKinds,
                         ::testing::Values("AC1015", "AC1018", "AC1021", "AC1024", "AC1027",
                                           "AC1032"));

}  // namespace
}  // namespace vel::dwg
