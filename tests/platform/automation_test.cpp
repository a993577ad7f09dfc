#include "vel/automation.h"

#include <gtest/gtest.h>

#include "vel/trap.h"

namespace vel {
namespace {

TEST(VArray, ThreeStatesAsCallersSeeThem) {
  VArray<int> never;
  EXPECT_FALSE(never.isSized());
  try {
    (void)never.ubound();
    FAIL() << "upper bound of a never-sized array must fail";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 9);
    EXPECT_EQ(f.description(), u"下标越界");
  }

  VArray<int> empty;
  empty.redim(0, -1);
  EXPECT_EQ(empty.ubound(), -1);
  EXPECT_THROW(empty[0], Failure);

  VArray<int> filled;
  filled.redim(0, 2);
  filled[2] = 7;
  filled.redimPreserve(5);
  EXPECT_EQ(filled.ubound(), 5);
  EXPECT_EQ(filled[2], 7);
  filled.redimPreserve(1);
  EXPECT_EQ(filled.ubound(), 1);
  EXPECT_THROW(filled.redim(3, 1), Failure);
}

TEST(Variant, ConvertsAsTheRuntime) {
  EXPECT_EQ(Variant(2.5).toInteger(), 2);  // halves to even
  EXPECT_EQ(Variant(3.5).toInteger(), 4);
  EXPECT_EQ(Variant(Text(u" 12 ")).toLong(), 12);
  EXPECT_THROW(Variant(Text(u"12a")).toLong(), Failure);
  EXPECT_THROW(Variant(40000.0).toInteger(), Failure);
  EXPECT_EQ(Variant(BoolValue{kTrue}).toLong(), -1);
  Point3 p = Variant::fromPoint({1, 2, 3}).toPoint();
  EXPECT_EQ(p, (Point3{1, 2, 3}));
  EXPECT_THROW(Variant(1.0).toObject(), Failure);
}

TEST(Trap, RecordsTheFailureAndReturnsTheDefault) {
  int r = trapExport(-5, []() -> int { throw Failure(err::kDivisionByZero); });
  EXPECT_EQ(r, -5);
  EXPECT_EQ(lastError().number, 11);
  EXPECT_EQ(lastError().description, u"除数为零");
  r = trapExport(0, [] { return 3; });
  EXPECT_EQ(r, 3);
  EXPECT_EQ(lastError().number, 0);  // cleared on entry
}

}  // namespace
}  // namespace vel
