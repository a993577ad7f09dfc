/*
 * Tests the drawing model: handles allocated from the $HANDSEED header, hex handle text, and the
 * blocks, layouts, layer and text style makeEmptyDrawing creates.
 */
#include "host/drawing/drawing.h"

#include <gtest/gtest.h>

namespace vel::host {
namespace {

TEST(Drawing, HandlesComeFromTheSeedAndNeverRepeat) {
  Drawing d;
  setHeaderValue(d, "$HANDSEED", 5, "2A");
  d.maxHandleSeen = 0x30;  // a stale seed: the file already uses 2A..30
  // The seed 2A is below maxHandleSeen 0x30, so allocation starts past the highest handle seen, at
  // 0x31.
  EXPECT_EQ(allocateHandle(d), 0x31u);
  EXPECT_EQ(allocateHandle(d), 0x32u);
  // The header is looked up regardless of case, and the seed now holds the next free handle in
  // hex.
  EXPECT_EQ(headerValue(d, "$handseed"), "33");
}

TEST(Drawing, HandleTextRoundTrips) {
  EXPECT_EQ(formatHandle(0xabc), "ABC");
  EXPECT_EQ(parseHandle("ABC"), 0xabcu);
  EXPECT_EQ(parseHandle(" 1f "), 0x1fu);
  EXPECT_FALSE(parseHandle("XYZ"));
  EXPECT_FALSE(parseHandle(""));
}

TEST(Drawing, EmptyDrawingHasModelSpaceAndLayouts) {
  Drawing d = makeEmptyDrawing();
  ASSERT_TRUE(modelSpace(d));
  EXPECT_TRUE(modelSpace(d)->isLayout);
  EXPECT_EQ(findBlock(d, "*model_space"), modelSpace(d));
  ASSERT_EQ(d.layouts.size(), 2u);
  EXPECT_EQ(d.layouts[0].name, "Model");
  EXPECT_TRUE(findLayer(d, "0"));
  EXPECT_TRUE(findTextStyle(d, "STANDARD"));
}

}  // namespace
}  // namespace vel::host
