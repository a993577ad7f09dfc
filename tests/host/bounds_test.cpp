#include <gtest/gtest.h>

#include <numbers>

#include "host/drawing/entity_bounds.h"
#include "host/drawing/entity_edit.h"
#include "host_fixture.h"

namespace vel::host {
namespace {

using testing::add;
using testing::addBlock;
using testing::attdef;

Box3 boxOf(const Drawing& d, const EntityPtr& e) {
  auto b = entityBounds(d, *e, fontTextMeasurer());
  EXPECT_TRUE(b.has_value());
  return b.value_or(Box3{});
}

void expectBox(const Box3& b, double x0, double y0, double x1, double y1, double tol = 1e-9) {
  EXPECT_NEAR(b.min.x, x0, tol);
  EXPECT_NEAR(b.min.y, y0, tol);
  EXPECT_NEAR(b.max.x, x1, tol);
  EXPECT_NEAR(b.max.y, y1, tol);
}

class Bounds : public ::testing::Test {
 protected:
  Drawing d = makeEmptyDrawing();
  BlockPtr ms = modelSpace(d);
};

TEST_F(Bounds, CurvesByTheirTrueExtremes) {
  struct Case {
    const char* note;
    EntityData data;
    double x0, y0, x1, y1;
  };
  double s = std::sqrt(0.5);
  LwPolyline bulged;  // a square whose right side bows out by a half circle
  bulged.vertices = {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 1}, {2, 2, 0, 0, 0}, {0, 2, 0, 0, 0}};
  bulged.closed = true;
  LwPolyline wide;
  wide.vertices = {{0, 0}, {10, 0}};
  wide.constantWidth = 2;
  Ellipse turned;  // major axis 4 along y, minor 1 along x
  turned.majorAxis = {0, 4, 0};
  turned.ratio = 0.25;
  const Case cases[] = {
      {"line", Line{{3, 4, 0}, {-1, 2, 0}}, -1, 2, 3, 4},
      {"circle", Circle{{1, 1, 0}, 2}, -1, -1, 3, 3},
      {"arc over the top quadrant", Arc{{0, 0, 0}, 1, 45, 135}, -s, s, s, 1},
      {"arc through 0 degrees", Arc{{0, 0, 0}, 1, 300, 30}, 0.5, -std::sqrt(0.75), 1, 0.5},
      {"bulged closed polyline", bulged, 0, 0, 3, 2},
      {"polyline width", wide, -1, -1, 11, 1},
      {"rotated ellipse", turned, -1, -4, 1, 4},
      {"solid", Solid{{{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {4, 3, 0}}}, 0, 0, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    expectBox(boxOf(d, add(d, ms, c.data)), c.x0, c.y0, c.x1, c.y1);
  }
}

TEST_F(Bounds, BlockReferenceCarriesNestedBlocksAndAttributes) {
  // Inner: a unit square outline as a line pair. Outer: the inner block at (10,0), a line, and
  // an attribute definition that only the reference's attributes show.
  BlockPtr inner = addBlock(d, "INNER");
  add(d, inner, Line{{0, 0, 0}, {1, 1, 0}});
  BlockPtr outer = addBlock(d, "OUTER", {5, 0, 0});
  add(d, outer, Line{{5, 0, 0}, {7, 0, 0}});
  Insert nested;
  nested.name = "INNER";
  nested.insert = {10, 0, 0};
  nested.xScale = nested.yScale = 2;
  add(d, outer, nested);
  add(d, outer, attdef("NO", "far away", {1000, 1000, 0}));

  Insert ref;  // base (5,0) to (100,100), scale 3, turned 90 degrees
  ref.name = "outer";
  ref.insert = {100, 100, 0};
  ref.xScale = ref.yScale = 3;
  ref.rotation = 90;
  EntityPtr e = add(d, ms, ref);
  // Local x 0..7 (from 5 to 12 with the nested square 10..12 high 0..2) times 3, turned:
  // x' = 100 - 3y, y' = 100 + 3(x - 5).
  expectBox(boxOf(d, e), 94, 100, 100, 121, 1e-9);

  // A visible attribute far outside counts; an invisible one does not.
  Attrib visible;
  visible.text = "1";
  visible.insert = {200, 100, 0};
  visible.height = 1;
  auto att = testing::entity(visible);
  std::get<Insert>(e->data).attributes.push_back(att);
  Box3 withAttribute = boxOf(d, e);
  EXPECT_GT(withAttribute.max.x, 200);
  std::get<Attrib>(att->data).flags = 1;
  expectBox(boxOf(d, e), 94, 100, 100, 121, 1e-9);
}

TEST_F(Bounds, TextFromFontMetrics) {
  auto text = [&](auto setup) {
    SingleText t;
    t.text = "HHHH";
    t.height = 10;
    setup(t);
    return boxOf(d, add(d, ms, t));
  };
  Box3 plain = text([](SingleText&) {});
  double width = plain.max.x - plain.min.x;
  EXPECT_NEAR(plain.max.y - plain.min.y, 10, 0.5) << "capitals are as high as the text";
  EXPECT_NEAR(plain.min.y, 0, 0.2);
  EXPECT_GT(width, 20);

  Box3 wide = text([](SingleText& t) { t.widthFactor = 2; });
  EXPECT_NEAR(wide.max.x - wide.min.x, 2 * width, 1e-6);

  Box3 centered = text([](SingleText& t) {
    t.halign = 1;
    t.alignment = Vec3{50, 0, 0};
  });
  EXPECT_NEAR((centered.min.x + centered.max.x) / 2, 50, 0.5);

  Box3 topRight = text([](SingleText& t) {
    t.halign = 2;
    t.valign = 3;
    t.alignment = Vec3{0, 0, 0};
  });
  EXPECT_LT(topRight.max.x, 0) << "the advance, side bearing included, ends at the point";
  EXPECT_GT(topRight.max.x, -2);
  EXPECT_NEAR(topRight.max.y, 0, 0.5);

  Box3 turned = text([](SingleText& t) { t.rotation = 90; });
  EXPECT_NEAR(turned.max.y - turned.min.y, width, 1e-6);
  EXPECT_NEAR(turned.max.x, 0, 0.2);

  Box3 slanted = text([](SingleText& t) { t.oblique = 30; });
  EXPECT_NEAR(slanted.max.x - plain.max.x, 10 * std::tan(std::numbers::pi / 6), 0.5);

  SingleText empty;
  EXPECT_FALSE(entityBounds(d, *add(d, ms, empty), fontTextMeasurer()));
}

TEST_F(Bounds, MTextByAttachmentAndLines) {
  MText m;
  m.text = "{\\fSimSun;AB}\\PCD";
  m.height = 5;
  m.insert = {0, 0, 0};
  m.attachment = 1;  // top left: hangs below the point
  Box3 topLeft = boxOf(d, add(d, ms, m));
  EXPECT_NEAR(topLeft.max.y, 0, 1e-9);
  EXPECT_NEAR(topLeft.min.y, -(5 + 5 * 5.0 / 3.0), 1e-9);
  EXPECT_NEAR(topLeft.min.x, 0, 1e-9);
  m.attachment = 9;  // bottom right: sits above and left of the point
  Box3 bottomRight = boxOf(d, add(d, ms, m));
  EXPECT_NEAR(bottomRight.min.y, 0, 1e-9);
  EXPECT_NEAR(bottomRight.max.x, 0, 1e-9);
}

TEST_F(Bounds, ScaleMovesInsertionAndScalesFactors) {
  BlockPtr b = addBlock(d, "B");
  add(d, b, Line{{0, 0, 0}, {1, 0, 0}});
  Insert ins;
  ins.name = "B";
  ins.insert = {10, 10, 0};
  EntityPtr e = add(d, ms, ins);
  Attrib a;
  a.insert = {11, 10, 0};
  a.height = 2;
  std::get<Insert>(e->data).attributes.push_back(testing::entity(a));
  Similarity s;
  s.base = {0, 0, 0};
  s.factor = 2;
  ASSERT_TRUE(transformEntity(d, *e, s));
  const auto& moved = std::get<Insert>(e->data);
  EXPECT_EQ(moved.insert, (Vec3{20, 20, 0}));
  EXPECT_EQ(moved.xScale, 2);
  const auto& att = std::get<Attrib>(moved.attributes[0]->data);
  EXPECT_EQ(att.insert, (Vec3{22, 20, 0}));
  EXPECT_EQ(att.height, 4);
  EXPECT_TRUE(e->modified);

  auto unknown = add(d, ms, Unknown{});
  EXPECT_FALSE(transformEntity(d, *unknown, s));
}

}  // namespace
}  // namespace vel::host
