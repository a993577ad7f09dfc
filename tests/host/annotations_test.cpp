// The annotation kinds (leaders, multileaders, tables, feature control frames, arc dimensions) of
// all_fields.dxf through the real host and renderer: the names the host reports, the boxes it
// gives, and what the plot paints for each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "../dxf/fixtures.h"
#include "host/drawing/annotation_parts.h"
#include "host/drawing/entity_edit.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/entity_tags.h"
#include "host/plot/recording_backend.h"
#include "host/plot/render_frontend.h"
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {
namespace {

using namespace acad;
using Kind = RecordedPaint::Kind;

constexpr std::uint32_t kFixtureRgb = 0x123456;  // every entity's true colour in all_fields.dxf

std::string fixture() {
  return dxf::test::fixturePath("all_fields.dxf");
}

// The nth entity of `type` in model space, made visible: all_fields.dxf sets every entity's
// invisible flag (60) for the round trip's sake.
const Entity* nth(const Drawing& d, std::string_view type, int n = 0) {
  for (const auto& e : modelSpace(d)->entities)
    if (e->type == type && n-- == 0) {
      e->invisible = false;
      return e.get();
    }
  return nullptr;
}

bool near(const Vec3& a, double x, double y, double tol = 1e-6) {
  return std::abs(a.x - x) < tol && std::abs(a.y - y) < tol;
}

// The points a path passes through (arcs by their maps only).
std::vector<Vec3> pointsOf(const PaperPath& p) {
  std::vector<Vec3> out;
  for (const auto& e : p.elements())
    if (e.verb == PaperPath::Verb::MoveTo || e.verb == PaperPath::Verb::LineTo)
      out.push_back(e.point);
  return out;
}

bool passesThrough(const PaperPath& p, double x, double y) {
  auto pts = pointsOf(p);
  return std::any_of(pts.begin(), pts.end(), [&](const Vec3& q) { return near(q, x, y); });
}

// One entity plotted alone, drawing units as paper millimetres.
RecordingBackend plotAlone(const Drawing& d, const Entity* e) {
  RecordingBackend out;
  renderEntities(out, d, {e}, RenderSettings{});
  return out;
}

std::u32string glyphText(const RecordingBackend& out) {
  std::u32string all;
  for (const auto& p : out.painted)
    if (p.kind == Kind::Glyphs) all += p.text + U"|";
  return all;
}

class Annotations : public ::testing::Test {
 protected:
  void SetUp() override {
    setDesktopWindows(makeInMemoryDesktop());
    registerAutomationClass();
    app = as<AcadApplication>(createObject(u"AutoCAD.Application"));
  }
  void TearDown() override {
    try {
      app->Quit();
    } catch (const Failure&) {
    }
  }
  std::shared_ptr<AcadApplication> app;
};

struct Box {
  Point3 lo, hi;
};

TEST_F(Annotations, HostNamesAndBoxesEachKind) {
  auto doc = app->Documents()->Open(fromUtf8(fixture()));
  auto ms = doc->ModelSpace();
  std::map<Text, std::vector<Box>> boxes;
  for (Long i = 0; i < ms->Count(); ++i) {
    EntityRef e = ms->Item(i);
    Box b;
    Text name = e->ObjectName();
    if (name == u"AcDbLeader" || name == u"AcDbMLeader" || name == u"AcDbTable" ||
        name == u"AcDbFcf" || name == u"AcDbArcDimension") {
      e->GetBoundingBox(b.lo, b.hi);
      boxes[name].push_back(b);
    }
    EXPECT_NE(name, u"AcDbZombieEntity");
  }
  ASSERT_EQ(boxes[u"AcDbLeader"].size(), 1u);
  ASSERT_EQ(boxes[u"AcDbMLeader"].size(), 2u);
  ASSERT_EQ(boxes[u"AcDbTable"].size(), 1u);
  ASSERT_EQ(boxes[u"AcDbFcf"].size(), 1u);
  ASSERT_EQ(boxes[u"AcDbArcDimension"].size(), 1u);

  // The arrowhead (3 units along the first segment) lies inside the vertices' box.
  Box leader = boxes[u"AcDbLeader"][0];
  EXPECT_EQ(leader.lo, (Point3{300, -100, 0}));
  EXPECT_EQ(leader.hi, (Point3{320, -90, 0}));

  // From the arrow's tip to past the text, which starts at (345, -60) and hangs below it.
  Box text = boxes[u"AcDbMLeader"][0];
  EXPECT_NEAR(text.lo[0], 330, 1e-9);
  EXPECT_NEAR(text.lo[1], -70, 1e-9);
  EXPECT_GT(text.hi[0], 345 + 10);
  EXPECT_NEAR(text.hi[1], -60, 1e-9);
  // The block content, MARK's circle of radius 2 at 1.5 times, ends the leader on the left.
  Box block = boxes[u"AcDbMLeader"][1];
  EXPECT_NEAR(block.lo[0], 365 - 3, 1e-9);
  EXPECT_NEAR(block.hi[0], 380, 1e-9);
  EXPECT_NEAR(block.lo[1], -90, 1e-9);
  EXPECT_NEAR(block.hi[1], -80 + 3, 1e-9);

  // The *T block's grid, 30 by 10, placed at (400, -60).
  Box table = boxes[u"AcDbTable"][0];
  EXPECT_EQ(table.lo, (Point3{400, -70, 0}));
  EXPECT_EQ(table.hi, (Point3{430, -60, 0}));

  // Two rows as high as twice ANNO's text height (2 x DIMSCALE 2), from the middle of the first
  // row's left edge; the first row's four boxes are at least square.
  Box frame = boxes[u"AcDbFcf"][0];
  EXPECT_NEAR(frame.lo[0], 300, 1e-9);
  EXPECT_NEAR(frame.hi[1], -40 + 4, 1e-9);
  EXPECT_NEAR(frame.lo[1], -40 - 4 - 8, 1e-9);
  EXPECT_GE(frame.hi[0], 300 + 4 * 8);

  // A frame's size is its dimension style's: the host moves it but refuses to scale it.
  for (Long i = 0; i < ms->Count(); ++i) {
    EntityRef e = ms->Item(i);
    if (e->ObjectName() != u"AcDbFcf") continue;
    EXPECT_THROW(e->ScaleEntity({0, 0, 0}, 2), Failure);
    e->Move({0, 0, 0}, {1, 1, 0});
    Box moved;
    e->GetBoundingBox(moved.lo, moved.hi);
    EXPECT_NEAR(moved.lo[0], frame.lo[0] + 1, 1e-9);
    EXPECT_NEAR(moved.hi[1], frame.hi[1] + 1, 1e-9);
  }

  // Its *D block: the arc about (350, -40) through the base point's radius.
  Box arc = boxes[u"AcDbArcDimension"][0];
  EXPECT_LT(arc.lo[0], 351);
  EXPECT_GT(arc.hi[1], -21);
  EXPECT_GT(arc.hi[0], 365);
}

TEST(AnnotationPlot, LeaderHasItsArrowAtTheStartInTheEntitysColour) {
  Drawing d = dxf::readDxfFile(fixture());
  RecordingBackend out = plotAlone(d, nth(d, "LEADER"));
  int arrows = 0, segments = 0;
  for (const auto& p : out.painted) {
    EXPECT_EQ(p.pen.rgb, kFixtureRgb);
    if (p.kind == Kind::Fill && passesThrough(p.path, 300, -100)) {
      ++arrows;
      // A triangle 3 long (DIMASZ 1.5 x DIMSCALE 2) pointing at the first vertex.
      auto pts = pointsOf(p.path);
      ASSERT_EQ(pts.size(), 4u);
      EXPECT_NEAR(std::hypot((pts[1].x + pts[2].x) / 2 - 300, (pts[1].y + pts[2].y) / 2 + 100), 3,
                  1e-9);
    }
    if (p.kind == Kind::Stroke) ++segments;
  }
  EXPECT_EQ(arrows, 1);
  EXPECT_EQ(segments, 2);
}

TEST(AnnotationPlot, MultiLeaderDrawsLinesArrowAndContent) {
  Drawing d = dxf::readDxfFile(fixture());
  RecordingBackend text = plotAlone(d, nth(d, "MULTILEADER", 0));
  EXPECT_NE(glyphText(text).find(U"标注 MLeader"), std::u32string::npos);
  bool arrow = false, landing = false;
  for (const auto& p : text.painted) {
    arrow |= p.kind == Kind::Fill && passesThrough(p.path, 330, -70);
    // The dogleg: from the landing (335, -61.25) 8 units towards the text.
    landing |= p.kind == Kind::Stroke && passesThrough(p.path, 335, -61.25) &&
               passesThrough(p.path, 343, -61.25);
  }
  EXPECT_TRUE(arrow);
  EXPECT_TRUE(landing);

  RecordingBackend block = plotAlone(d, nth(d, "MULTILEADER", 1));
  bool circle = false;
  for (const auto& p : block.painted)
    for (const auto& a : p.path.arcs()) circle |= near(a.toPaper.apply(a.center), 365, -80);
  EXPECT_TRUE(circle);
}

TEST(AnnotationPlot, TableDrawsItsBlockAtItsInsertionPoint) {
  Drawing d = dxf::readDxfFile(fixture());
  RecordingBackend out = plotAlone(d, nth(d, "ACAD_TABLE"));
  int gridLines = 0;
  for (const auto& p : out.painted) {
    if (p.kind != Kind::Stroke) continue;
    auto pts = pointsOf(p.path);
    gridLines +=
        pts.size() == 2 && pts[0].x >= 400 && pts[1].x <= 430 && pts[0].y <= -60 && pts[1].y >= -70;
  }
  EXPECT_EQ(gridLines, 6);
  EXPECT_NE(glyphText(out).find(U"A1"), std::u32string::npos);
}

TEST(AnnotationPlot, ToleranceFramesEachPartWithItsSymbols) {
  Drawing d = dxf::readDxfFile(fixture());
  RecordingBackend out = plotAlone(d, nth(d, "TOLERANCE"));
  int frames = 0;
  for (const auto& p : out.painted) frames += p.kind == Kind::Stroke;
  EXPECT_EQ(frames, 7);  // ⊕ | Ø0.1ⓜ | A | B, then ∥ | 0.05 | A
  EXPECT_EQ(glyphText(out), U"⊕|Ø0.1ⓜ|A|B|∥|0.05|A|");
}

TEST(AnnotationPlot, ToleranceTextSplitsIntoRowsAndBoxes) {
  EXPECT_EQ(toleranceBoxes("{\\Fgdt;j}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%vA%%V%%vB^J{\\fgdt;b}%%v0.02"),
            (std::vector<std::vector<std::string>>{{"⊕", "Ø0.1ⓜ", "A", "B"}, {"⊥", "0.02"}}));
  EXPECT_EQ(toleranceBoxes(""), (std::vector<std::vector<std::string>>{}));
  EXPECT_EQ(toleranceBoxes("%%c5 {\\Fgdt;n}"), (std::vector<std::vector<std::string>>{{"%%c5 Ø"}}));
}

// The style's leader arrow block (DIMLDRBLK, by its block record) replaces the filled arrow,
// scaled to DIMASZ x DIMSCALE and turned to point at the first vertex along the first segment.
TEST(AnnotationPlot, LeaderTakesItsStylesArrowBlock) {
  Drawing d = makeEmptyDrawing();
  auto tick = std::make_shared<Block>();
  tick->name = "TICK";
  tick->blockRecord.handle = 0x7A;
  d.blocks.push_back(tick);
  RawTable styles;
  styles.name = "DIMSTYLE";
  RawObject arrows;
  arrows.type = "DIMSTYLE";
  arrows.preserved = {{105, "7B"}, {2, "Arrows"}, {40, "3"}, {41, "0.5"}, {341, "7A"}};
  styles.records.push_back(arrows);
  d.otherTables.push_back(styles);
  Leader l;
  l.dimStyle = "ARROWS";
  l.vertices = {{10, 10, 0}, {10, 20, 0}};
  Block parts = annotationBlock(d, l, fontTextMeasurer());
  ASSERT_EQ(parts.entities.size(), 2u);
  const auto& arrow = std::get<Insert>(parts.entities[1]->data);
  EXPECT_EQ(arrow.name, "TICK");
  EXPECT_EQ(arrow.xScale, 1.5);
  EXPECT_EQ(arrow.insert, (Vec3{10, 10, 0}));
  EXPECT_NEAR(arrow.rotation, -90, 1e-9);
  // Without the flag, no arrow; without a style, the header's size and the filled arrow.
  l.arrowhead = false;
  EXPECT_EQ(annotationBlock(d, l, fontTextMeasurer()).entities.size(), 1u);
  l.arrowhead = true;
  l.dimStyle = "NONE";
  Block plain = annotationBlock(d, l, fontTextMeasurer());
  ASSERT_EQ(plain.entities.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Solid>(plain.entities[1]->data));
}

// A moved multileader keeps every tag but its proxy graphics, which show where it was.
TEST(AnnotationPlot, MovedMultiLeaderDropsItsStaleProxyGraphics) {
  Drawing d = dxf::readDxfFile(fixture());
  auto* e = const_cast<Entity*>(nth(d, "MULTILEADER"));
  Tags& tags = e->preserved.edit();
  auto at = std::find_if(tags.begin(), tags.end(), [](const DxfTag& t) { return t.code == 8; });
  tags.insert(at + 1, {{92, "8"}, {310, "0800000001000000"}});
  Tags before = e->preserved.tags();
  EXPECT_EQ(dxf::entityTags(*e, e->handle, {}), before);  // untouched: written as read
  Similarity s;
  s.shift = {10, 0, 0};
  ASSERT_TRUE(transformEntity(d, *e, s));
  Tags after = dxf::entityTags(*e, e->handle, {});
  EXPECT_EQ(after.size(), before.size() - 2);
  // The multileader's own 92s (colours) stay; the entity's proxy graphics go.
  auto own = std::find(after.begin(), after.end(), DxfTag{100, "AcDbMLeader"});
  EXPECT_TRUE(std::none_of(after.begin(), own,
                           [](const DxfTag& t) { return t.code == 92 || t.code == 310; }));
}

TEST(AnnotationPlot, ArcDimensionDrawsThroughItsBlock) {
  Drawing d = dxf::readDxfFile(fixture());
  const Entity* arc = nth(d, "ARC_DIMENSION");
  ASSERT_TRUE(arc);
  ASSERT_TRUE(findBlock(d, std::get<ArcDimension>(arc->data).blockName));
  EXPECT_FALSE(plotAlone(d, arc).painted.empty());
}

}  // namespace
}  // namespace vel::host
