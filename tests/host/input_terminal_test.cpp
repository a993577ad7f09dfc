/*
 * Terminal input reads one answer per request from an input stream and writes each prompt to an
 * output stream. These tests check that the answer keyword is optional, that unrecognised lines
 * are reported and asked again, that an empty line, "cancel" or end of input cancels, and that
 * typed text fails an integer request.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "vel/host_input.h"

namespace vel::host {
namespace {

TEST(TerminalInput, TakesAnswersWithOrWithoutTheKeyword) {
  std::istringstream in(
      "3.5,4\n"
      "integer 12\n"
      "1F\n"
      "window 0,0 10,10\n"
      "select handles A B\n");
  std::ostringstream out;
  auto input = makeTerminalInput(in, out);
  EXPECT_EQ(input->getPoint(u"基点："), (Point3{3.5, 4, 0}));
  EXPECT_EQ(input->getInteger(u"起始编号："), 12);
  EXPECT_EQ(input->pickEntity(u"选择图框：").handle, u"1F");
  EXPECT_EQ(input->selectOnScreen(u"选择对象：").kind, SelectionAnswer::Kind::Window);
  // This request takes the next line, which gives its keyword in full; the one before took
  // "window" without "select".
  EXPECT_EQ(input->selectOnScreen(u"选择对象：").handles, (std::vector<Text>{u"A", u"B"}));
  // Each prompt is written once per request, with no newline after it.
  EXPECT_EQ(out.str(), "基点：起始编号：选择图框：选择对象：选择对象：");
}

TEST(TerminalInput, AsksAgainAfterASlipAndCancelsOnEmptyLineOrEnd) {
  std::istringstream in("abc\n12\n\n7,8\ncancel\n");
  std::ostringstream out;
  auto input = makeTerminalInput(in, out);
  // A lone number is not a point, so "12" is refused just as "abc" is.
  EXPECT_EQ(input->getPoint(u"点："), std::nullopt);  // "abc", "12" refused, then the empty line
  EXPECT_EQ(out.str(), "点：无法识别的输入：abc\n点：无法识别的输入：12\n点：");
  EXPECT_EQ(input->getPoint(u"点："), (Point3{7, 8, 0}));
  EXPECT_EQ(input->getInteger(u"数量："), std::nullopt);  // typed cancel
  EXPECT_EQ(input->getInteger(u"数量："), std::nullopt);  // end of input
  EXPECT_EQ(input->pickEntity(u"对象：").kind, PickAnswer::Kind::Cancel);
}

TEST(TerminalInput, TypedTextFailsAnIntegerRequestByItsType) {
  std::istringstream in("typed x1\n");
  std::ostringstream out;
  auto input = makeTerminalInput(in, out);
  // Typed text throws a Failure here rather than returning a cancel.
  EXPECT_THROW(input->getInteger(u"起始序号："), Failure);
}

}  // namespace
}  // namespace vel::host
