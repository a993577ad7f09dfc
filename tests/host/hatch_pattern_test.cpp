// Hatch patterns drawn from the hatch's own definition: the pieces of line each family leaves
// inside the boundary (islands, hatch styles, dashes and dots, patterns too fine to show), and
// what the frontend paints for the hatches of a drawing ezdxf wrote (hatch_patterns.dxf).
#include "host/plot/hatch_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "host/dxf/dxf_reader.h"
#include "host/plot/recording_backend.h"
#include "host/plot/render_frontend.h"

namespace vel::host {
namespace {

// Tolerance for matching a segment's height to a pattern line and for comparing computed
// positions.
constexpr double kTol = 1e-9;

// Four corners in counter-clockwise order as a vertex path; flag 2 is added to every square, and
// callers pass 1 or 16 as the external and outermost marks the style tests rely on.
HatchPath square(double x0, double y0, double x1, double y1, int flags = 0) {
  HatchPath p;
  p.flags = flags | 2;
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
    p.vertices.push_back({x, y, 0, 0, 0});
  return p;
}

// One pattern line family: angle in degrees, base point, offset from each line to the next, and
// dash lengths where a positive length is drawn, a negative one is a gap and zero is a dot; no
// dashes means continuous lines.
HatchPatternLine family(double angle, Vec3 base, Vec3 offset, std::vector<double> dashes = {}) {
  return {angle, base, offset, std::move(dashes)};
}

// One flattened ring per path, kept in the order hatchPathsToFill returned them.
std::vector<HatchRing> ringsOf(const std::vector<const HatchPath*>& paths) {
  std::vector<HatchRing> rings;
  for (const HatchPath* p : paths) rings.push_back(flattenHatchPath(*p, 0, 0.01));
  return rings;
}

// Runs the whole chain: the hatch's pattern lines, the paths its style picks, then the clipped
// pieces. A nullopt result means the pattern would print solid; that fails the test here and
// yields no segments.
std::vector<HatchSegment> segmentsOf(const Hatch& h, const HatchPatternLimits& limits = {}) {
  auto s = hatchPatternSegments(patternLinesOf(h), ringsOf(hatchPathsToFill(h)), limits);
  EXPECT_TRUE(s.has_value());
  return s.value_or(std::vector<HatchSegment>{});
}

// The pieces on the horizontal line at height y, as x ranges in order.
std::vector<std::pair<double, double>> onLine(const std::vector<HatchSegment>& segments, double y) {
  std::vector<std::pair<double, double>> out;
  // A piece counts only when both ends lie on the line; each is stored left to right so drawing
  // direction does not matter.
  for (const auto& s : segments)
    if (std::abs(s.from.y - y) < kTol && std::abs(s.to.y - y) < kTol)
      out.push_back({std::min(s.from.x, s.to.x), std::max(s.from.x, s.to.x)});
  // Sorting makes the comparison independent of the order the lines were cut in.
  std::sort(out.begin(), out.end());
  return out;
}

using Ranges = std::vector<std::pair<double, double>>;

// An ASSERT inside a void helper returns from the helper only, so a count mismatch skips the piece
// checks while the calling test goes on.
void expectRanges(const Ranges& got, const Ranges& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(got[k].first, want[k].first, 1e-9) << what << " piece " << k;
    EXPECT_NEAR(got[k].second, want[k].second, 1e-9) << what << " piece " << k;
  }
}

// Horizontal lines 10 apart at y = 5, 15, ... 95 over a 100 square holding a 40 square island
// (flagged outermost) holding a 10 square island.
Hatch nestedSquares(int style) {
  Hatch h;
  h.solidFill = false;
  h.style = style;
  h.paths = {square(0, 0, 100, 100, 1), square(30, 30, 70, 70, 16), square(45, 45, 55, 55)};
  // Base y 5 with offset 10 keeps every line off the square edges at 0, 30, 45, 55, 70 and 100.
  h.patternLines = {family(0, {0, 5, 0}, {0, 10, 0})};
  return h;
}

TEST(HatchPattern, LinesStopAtIslandsAsTheHatchStyleSays) {
  struct Case {
    const char* style;
    int code;
    Ranges at25, at35, at50;
  };
  // y=25 crosses only the 100 square, y=35 the 100 and 40 squares, y=50 all three; under even-odd
  // at y=50 the 40 square turns fill off and the 10 square turns it back on.
  const Case cases[] = {
      {"normal: even-odd over every path",
       0,
       {{0, 100}},
       {{0, 30}, {70, 100}},
       {{0, 30}, {45, 55}, {70, 100}}},
      {"outer: the area up to the first island",
       1,
       {{0, 100}},
       {{0, 30}, {70, 100}},
       {{0, 30}, {70, 100}}},
      {"ignore: the external path alone", 2, {{0, 100}}, {{0, 100}}, {{0, 100}}},
  };
  for (const Case& c : cases) {
    Hatch h = nestedSquares(c.code);
    // Lines at 5 ... 95 only: a line along the boundary's own edge would not count.
    std::vector<HatchSegment> s = segmentsOf(h);
    // With offset 10, a base at 25 makes one line of the family lie exactly at y=25; the same
    // holds for 35 and 50.
    h.patternLines[0].base.y = 25;
    expectRanges(onLine(segmentsOf(h), 25), c.at25, std::string(c.style) + " y=25");
    h.patternLines[0].base.y = 35;
    expectRanges(onLine(segmentsOf(h), 35), c.at35, std::string(c.style) + " y=35");
    h.patternLines[0].base.y = 50;
    expectRanges(onLine(segmentsOf(h), 50), c.at50, std::string(c.style) + " y=50");
    // Every line of the unshifted family sits at 5 modulo 10, never on an edge.
    for (const auto& seg : s) EXPECT_NEAR(std::fmod(seg.from.y, 10), 5, kTol) << c.style;
  }
}

TEST(HatchPattern, FilesWithoutTheStyleFlagsStillFillEveryPath) {
  // With no external or outermost mark, outer style hatches as normal style does: even-odd over
  // all three paths.
  Hatch h = nestedSquares(1);
  for (auto& p : h.paths) p.flags = 2;  // no path marked external or outermost
  h.patternLines[0].base.y = 50;
  expectRanges(onLine(segmentsOf(h), 50), {{0, 30}, {45, 55}, {70, 100}}, "outer, no flags");
}

TEST(HatchPattern, DashesStartAtEachLinesOwnOrigin) {
  Hatch h;
  h.solidFill = false;
  h.paths = {square(0, 0, 100, 20)};
  // Line k's origin is base + k offset: (3, 5) then (5, 15); 5 on, 5 off from there.
  h.patternLines = {family(0, {3, 5, 0}, {2, 10, 0}, {5, -5})};
  std::vector<HatchSegment> s = segmentsOf(h);
  Ranges first = onLine(s, 5), second = onLine(s, 15);
  // The first line starts its dashes at x=3: pieces 3..8, 13..18 up to 93..98, ten in all.
  ASSERT_EQ(first.size(), 10u);
  for (std::size_t k = 0; k < first.size(); ++k) {
    EXPECT_NEAR(first[k].first, 3 + 10.0 * k, 1e-9);
    EXPECT_NEAR(first[k].second, 8 + 10.0 * k, 1e-9);
  }
  // The pattern repeats backwards too: the dash from -5 to 0 ends at the boundary, the one
  // from 95 is cut there.
  ASSERT_EQ(second.size(), 10u);
  // The first piece starts at 5, so the dash that ends at 0 adds no piece of its own.
  EXPECT_NEAR(second.front().first, 5, 1e-9);
  EXPECT_NEAR(second.back().first, 95, 1e-9);
  EXPECT_NEAR(second.back().second, 100, 1e-9);
}

TEST(HatchPattern, AZeroLengthDashIsADot) {
  Hatch h;
  h.solidFill = false;
  h.paths = {square(0, 0, 100, 10)};
  // A zero dash then a gap of 10 gives a dot every 10 from x=5; of the lines at 5 + 10k only y=5
  // lies inside the 10-high square, so ten dots.
  h.patternLines = {family(0, {5, 5, 0}, {0, 10, 0}, {0, -10})};
  std::vector<HatchSegment> s = segmentsOf(h);
  ASSERT_EQ(s.size(), 10u);
  for (std::size_t k = 0; k < s.size(); ++k) {
    EXPECT_EQ(s[k].from, s[k].to);
    EXPECT_NEAR(s[k].from.x, 5 + 10.0 * k, 1e-9);
  }
}

TEST(HatchPattern, PatternsTooFineOrTooManyForPaperPrintSolid) {
  struct Case {
    const char* note;
    double spacing;
    std::vector<double> dashes;
    double paperPerUnit;
    std::size_t maxSegments;
    bool solid;
  };
  // Solid is expected when lines fall 0.05 apart on paper (directly, or 5 apart at a scale of
  // 0.01), when a 100 square at spacing 1 needs more lines than the cap of 50, or when dashes fall
  // far below paper size; dots 5 apart stay a pattern.
  const Case cases[] = {
      {"1 apart at 1:1", 1, {}, 1, 300000, false},
      {"0.05 apart on paper", 0.05, {}, 1, 300000, true},
      {"5 apart at 1:100 is 0.05 mm", 5, {}, 0.01, 300000, true},
      {"more lines than allowed", 1, {}, 1, 50, true},
      {"dashes of a ten-thousandth", 1, {1e-4, -1e-4}, 1, 300000, true},
      {"dots far apart", 1, {0, -5}, 1, 300000, false},
  };
  for (const Case& c : cases) {
    Hatch h;
    h.solidFill = false;
    h.paths = {square(0, 0, 100, 100)};
    // The offset is the 30 degree line's unit normal (-sin 30, cos 30) times the spacing, so lines
    // lie exactly spacing apart with no shift along the line.
    h.patternLines = {family(30, {},
                             {-std::sin(std::numbers::pi / 6) * c.spacing,
                              std::cos(std::numbers::pi / 6) * c.spacing, 0},
                             c.dashes)};
    HatchPatternLimits limits;
    // Maps drawing units onto paper; the fineness limits are judged after this scale.
    limits.toPaper = Affine::scale(c.paperPerUnit, c.paperPerUnit);
    limits.maxSegments = c.maxSegments;
    // Called directly instead of through segmentsOf, because a nullopt result is an expected
    // outcome here.
    auto s = hatchPatternSegments(h.patternLines, ringsOf(hatchPathsToFill(h)), limits);
    EXPECT_EQ(!s.has_value(), c.solid) << c.note;
  }
}

TEST(HatchPattern, APatternWithoutLinesIsAnsi31AtItsScaleAndAngle) {
  Hatch h;
  h.solidFill = false;
  h.pattern = "ANSI31";
  h.patternScale = 2;
  h.patternAngle = 15;
  std::vector<HatchPatternLine> lines = patternLinesOf(h);
  ASSERT_EQ(lines.size(), 1u);
  // ANSI31's own 45 degrees plus the hatch's 15 gives 60.
  EXPECT_DOUBLE_EQ(lines[0].angle, 60);
  // The offset is 3.175 x 2 across the lines.
  double a = 60 * std::numbers::pi / 180;
  // Projecting the offset on the line's normal (-sin a, cos a) gives the spacing 6.35; projecting
  // it on the direction (cos a, sin a) gives the shift along the line, which must be zero.
  EXPECT_NEAR(-lines[0].offset.x * std::sin(a) + lines[0].offset.y * std::cos(a), 6.35, 1e-12);
  EXPECT_NEAR(lines[0].offset.x * std::cos(a) + lines[0].offset.y * std::sin(a), 0, 1e-12);
}

TEST(HatchPattern, CurvedBoundariesCutTheLinesOnTheCurve) {
  Hatch h;
  h.solidFill = false;
  HatchPath circle;
  HatchEdge arc;
  arc.kind = HatchEdge::Kind::Arc;
  // A circle of radius 25 about (10, 20), as a single 0..360 degree arc edge.
  arc.center = {10, 20, 0};
  arc.radius = 25;
  arc.startAngle = 0;
  arc.endAngle = 360;
  circle.edges = {arc};
  h.paths = {circle};
  // Vertical lines starting at x=10 and stepping 3 in x, so one of them passes through the centre.
  h.patternLines = {family(90, {10, 0, 0}, {-3, 0, 0})};
  std::vector<HatchSegment> s = segmentsOf(h);
  ASSERT_FALSE(s.empty());
  for (const auto& seg : s)
    for (const Vec3& p : {seg.from, seg.to}) EXPECT_NEAR(std::hypot(p.x - 10, p.y - 20), 25, 0.011);
  // The line through the centre spans the diameter.
  bool diameter = false;
  for (const auto& seg : s)
    diameter |= std::abs(seg.from.x - 10) < kTol && std::abs(seg.to.y - seg.from.y) > 49.98;
  EXPECT_TRUE(diameter);
}

// ---- hatch_patterns.dxf through the frontend ------------------------------------------------

std::string fixture(const std::string& name) {
  // Fixture path under the source tree's tests/fixtures/dxf folder.
  return std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/" + name;
}

// Reads a recorded stroke back as pieces: elements must come in MoveTo/LineTo pairs, one pair per
// piece, and a trailing odd element is dropped by the loop bound.
std::vector<HatchSegment> strokedSegments(const RecordedPaint& p) {
  std::vector<HatchSegment> out;
  const auto& el = p.path.elements();
  for (std::size_t k = 0; k + 1 < el.size(); k += 2) {
    EXPECT_EQ(el[k].verb, PaperPath::Verb::MoveTo);
    EXPECT_EQ(el[k + 1].verb, PaperPath::Verb::LineTo);
    out.push_back({el[k].point, el[k + 1].point});
  }
  return out;
}

// Where the lines of a family at `angle` degrees lie across it, each line once, in order.
std::vector<double> linePositions(const std::vector<HatchSegment>& s, double angle) {
  double a = angle * std::numbers::pi / 180;
  std::vector<double> at;
  for (const auto& seg : s) {
    // The start point's projection on the family's normal; every point of one line shares it, and
    // values within 1e-6 are merged as the same line.
    double d = -seg.from.x * std::sin(a) + seg.from.y * std::cos(a);
    if (std::none_of(at.begin(), at.end(), [&](double x) { return std::abs(x - d) < 1e-6; }))
      at.push_back(d);
  }
  std::sort(at.begin(), at.end());
  return at;
}

bool inside(const Vec3& p, double x0, double y0, double x1, double y1) {
  // Strict interior with a 1e-9 margin, so points on an edge count as outside.
  return p.x > x0 + 1e-9 && p.x < x1 - 1e-9 && p.y > y0 + 1e-9 && p.y < y1 - 1e-9;
}

Vec3 mid(const HatchSegment& s) {
  return {(s.from.x + s.to.x) / 2, (s.from.y + s.to.y) / 2, 0};
}

class HatchPatternsDrawing : public ::testing::Test {
 protected:
  // Renders model space's own entities with default settings; the tests take painted[k] as the
  // paint of model-space entity k, so six paints must come out.
  void SetUp() override {
    d = dxf::readDxfFile(fixture("hatch_patterns.dxf"));
    std::vector<const Entity*> top;
    for (const auto& e : modelSpace(d)->entities) top.push_back(e.get());
    renderEntities(out, d, top, RenderSettings{});
    ASSERT_EQ(out.painted.size(), 6u);
  }
  Drawing d;
  RecordingBackend out;
};

TEST_F(HatchPatternsDrawing, Ansi31AtScale3Has9525Spacing) {
  const Hatch& h = std::get<Hatch>(modelSpace(d)->entities[0]->data);
  EXPECT_EQ(h.pattern, "ANSI31");
  EXPECT_EQ(h.patternScale, 3);
  ASSERT_EQ(h.patternLines.size(), 1u);
  EXPECT_EQ(h.patternLines[0].angle, 45);

  const RecordedPaint& p = out.painted[0];
  EXPECT_EQ(p.kind, RecordedPaint::Kind::Stroke);
  // Black pen with no dash pattern: pattern dashes arrive as separate pieces, not as a pen dash.
  EXPECT_EQ(p.pen.rgb, 0u);
  EXPECT_TRUE(p.pen.dashMm.empty());
  std::vector<HatchSegment> s = strokedSegments(p);
  std::vector<double> at = linePositions(s, 45);
  ASSERT_GT(at.size(), 10u);
  // ANSI31's 3.175 spacing times scale 3 is 9.525.
  for (std::size_t k = 1; k < at.size(); ++k) EXPECT_NEAR(at[k] - at[k - 1], 9.525, 1e-6);
  // Normal style: the ring between the islands stays empty, the innermost square is hatched.
  bool innermost = false;
  for (const auto& seg : s) {
    Vec3 m = mid(seg);
    // Normal style: no midpoint in the band between the 40 square and the 10 square.
    EXPECT_FALSE(inside(m, 30, 30, 70, 70) && !inside(m, 45, 45, 55, 55));
    innermost |= inside(m, 45, 45, 55, 55);
  }
  EXPECT_TRUE(innermost);
}

TEST_F(HatchPatternsDrawing, OuterStyleLeavesTheFirstIslandEmpty) {
  // The second hatch uses outer style; its first island spans 150..190 by 30..70.
  std::vector<HatchSegment> s = strokedSegments(out.painted[1]);
  ASSERT_FALSE(s.empty());
  for (const auto& seg : s) EXPECT_FALSE(inside(mid(seg), 150, 30, 190, 70));
}

TEST_F(HatchPatternsDrawing, DashedAndDottedFamiliesKeepTheirPieces) {
  // ANSI33 at scale 2: continuous lines 12.7 apart and between them dashes 6.35 long.
  const RecordedPaint& ansi33 = out.painted[2];
  EXPECT_EQ(ansi33.pen.rgb, 0xFF0000u);
  std::map<bool, int> longAndShort;
  for (const auto& seg : strokedSegments(ansi33)) {
    double len = std::hypot(seg.to.x - seg.from.x, seg.to.y - seg.from.y);
    EXPECT_GT(len, 0);
    // Counts pieces longer than the 6.35 dash (continuous lines cut only by the boundary) against
    // the rest.
    ++longAndShort[len > 6.35 + 1e-9];
  }
  EXPECT_GT(longAndShort[true], 0);
  EXPECT_GT(longAndShort[false], 20);
  // DOTS: every piece a dot, inside the circle.
  std::vector<HatchSegment> dots = strokedSegments(out.painted[3]);
  ASSERT_GT(dots.size(), 50u);
  for (const auto& seg : dots) {
    // Each DOTS piece is a zero-length dot inside the circle of radius 25 about (100, 145).
    EXPECT_EQ(seg.from, seg.to);
    EXPECT_LE(std::hypot(seg.from.x - 100, seg.from.y - 145), 25 + 1e-6);
  }
}

TEST_F(HatchPatternsDrawing, GradientRunsBetweenItsColoursAcrossTheArea) {
  const Hatch& h = std::get<Hatch>(modelSpace(d)->entities[4]->data);
  ASSERT_TRUE(h.gradient);
  EXPECT_EQ(h.gradient->name, "LINEAR");
  const RecordedPaint& p = out.painted[4];
  EXPECT_EQ(p.kind, RecordedPaint::Kind::Fill);
  EXPECT_EQ(p.fill.style, Fill::Style::LinearGradient);
  EXPECT_EQ(p.fill.gradientFromRgb, 0xFF0000u);
  EXPECT_EQ(p.fill.gradientToRgb, 0x0000FFu);
  // Start and end sit at x 140 and 220 at equal height, so the colour changes along x only.
  EXPECT_NEAR(p.fill.gradientStart.x, 140, 1e-9);
  EXPECT_NEAR(p.fill.gradientEnd.x, 220, 1e-9);
  EXPECT_NEAR(p.fill.gradientStart.y, p.fill.gradientEnd.y, 1e-9);
}

TEST_F(HatchPatternsDrawing, APatternWithoutDefinitionLinesDrawsAnsi31) {
  const Hatch& h = std::get<Hatch>(modelSpace(d)->entities[5]->data);
  EXPECT_TRUE(h.patternLines.empty());
  std::vector<HatchSegment> s = strokedSegments(out.painted[5]);
  std::vector<double> at = linePositions(s, 45);
  ASSERT_GT(at.size(), 5u);
  // 6.35 is ANSI31's 3.175 doubled, as in the scale 2 case above, so the fallback pattern keeps
  // the hatch's own scale.
  for (std::size_t k = 1; k < at.size(); ++k) EXPECT_NEAR(at[k] - at[k - 1], 6.35, 1e-6);
}

TEST_F(HatchPatternsDrawing, AtSmallScaleTheDensePatternPrintsSolid) {
  // 1:200 puts ANSI31 at scale 3 0.048 mm apart.
  RenderSettings small;
  // 9.525 times 0.005 is about 0.048 on paper, too fine to print as lines, so the frontend fills
  // instead of stroking.
  small.toPaper = Affine::scale(0.005, 0.005);
  RecordingBackend tiny;
  renderEntities(tiny, d, {modelSpace(d)->entities[0].get()}, small);
  ASSERT_EQ(tiny.painted.size(), 1u);
  EXPECT_EQ(tiny.painted[0].kind, RecordedPaint::Kind::Fill);
  EXPECT_EQ(tiny.painted[0].fill.style, Fill::Style::Solid);
  // The solid fill keeps even-odd, so the islands the normal style leaves empty stay empty.
  EXPECT_EQ(tiny.painted[0].fill.rule, FillRule::EvenOdd);
}

}  // namespace
}  // namespace vel::host
