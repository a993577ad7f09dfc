#include <gtest/gtest.h>

#include <random>

#include "host/drawing/geometry.h"
#include "host/drawing/spatial_index.h"

namespace vel::host {
namespace {

void expectBox(const Box3& b, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(b.min.x, x0, 1e-9);
  EXPECT_NEAR(b.min.y, y0, 1e-9);
  EXPECT_NEAR(b.max.x, x1, 1e-9);
  EXPECT_NEAR(b.max.y, y1, 1e-9);
}

TEST(Geometry, ArcBoxReachesOnlyTheQuadrantsItCrosses) {
  BoxBuilder b;  // unit arc from 45 to 180 degrees: top reached, left end, not the bottom
  b.ellipticArc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, degToRad(45), degToRad(180));
  expectBox(b.box(), -1, 0, std::sqrt(0.5), 1);
}

TEST(Geometry, ArcUnderRotationAndUnevenScaleStaysExact) {
  // A full circle scaled 2 in x and turned 90 degrees is an ellipse 2 high and 1 wide.
  BoxBuilder b(Affine::scale(2, 1).then(Affine::rotate(degToRad(90))));
  b.ellipticArc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 2 * std::numbers::pi);
  expectBox(b.box(), -1, -2, 1, 2);
}

TEST(Geometry, BulgeSegmentBulgesToTheRightSide) {
  BoxBuilder ccw, cw;  // bulge 1 is a half circle; positive sweeps counter-clockwise
  ccw.bulgeSegment({0, 0, 0}, {2, 0, 0}, 1);
  cw.bulgeSegment({0, 0, 0}, {2, 0, 0}, -1);
  expectBox(ccw.box(), 0, -1, 2, 0);
  expectBox(cw.box(), 0, 0, 2, 1);
  BoxBuilder shallow;  // bulge tan(22.5deg): a quarter arc, sagitta r(1 - cos 45)
  shallow.bulgeSegment({0, 0, 0}, {2, 0, 0}, std::tan(std::numbers::pi / 8));
  double r = std::sqrt(2.0);
  expectBox(shallow.box(), 0, -(r - 1), 2, 0);
}

TEST(SpatialIndex, AgreesWithBruteForce) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0, 1000), size(0, 30);
  std::vector<std::optional<Box3>> boxes;
  for (std::uint32_t i = 0; i < 2000; ++i) {
    double x = pos(rng), y = pos(rng);
    Box3 b;
    b.add({x, y, 0});
    b.add({x + size(rng), y + size(rng), 0});
    // Entities without a box (nothing drawn) have no place in the index.
    boxes.push_back(i % 97 == 0 ? std::nullopt : std::optional<Box3>(b));
  }
  SpatialIndex index(boxes);
  for (int q = 0; q < 50; ++q) {
    Box3 w;
    double x = pos(rng), y = pos(rng);
    w.add({x, y, 0});
    w.add({x + 100, y + 60, 0});
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < boxes.size(); ++i)
      if (boxes[i] && boxes[i]->intersects(w)) expected.push_back(i);
    EXPECT_EQ(index.query(w), expected);
  }
}

}  // namespace
}  // namespace vel::host
