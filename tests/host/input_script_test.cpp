#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "host/input/script_syntax.h"
#include "vel/host_input.h"

namespace vel::host {
namespace {

using Kind = ScriptLine::Kind;

TEST(ScriptSyntax, ReadsEveryLineKind) {
  auto lines = parseScript(
      "\xEF\xBB\xBF# answers for the renumber tool\r\n"
      "point 10.5,-2\r\n"
      "\n"
      "  POINT 1e3, 2 ,3.25  \n"
      "integer -12\n"
      "cancel\n"
      "pick 1a2F\n"
      "pick 100.5,200\n"
      "select all\n"
      "select window 0,0 420,297\n"
      "select crossing -5,-5,0 5,5,0\n"
      "select handles 2B 2c 3D\n");
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].kind, Kind::Point);
  EXPECT_EQ(lines[0].point, (Point3{10.5, -2, 0}));
  EXPECT_EQ(lines[1].point, (Point3{1000, 2, 3.25}));
  EXPECT_EQ(lines[2].kind, Kind::Integer);
  EXPECT_EQ(lines[2].integer, -12);
  EXPECT_EQ(lines[3].kind, Kind::Cancel);
  EXPECT_EQ(lines[4].pick.kind, PickAnswer::Kind::Handle);
  EXPECT_EQ(lines[4].pick.handle, u"1A2F");
  EXPECT_EQ(lines[5].pick.kind, PickAnswer::Kind::Point);
  EXPECT_EQ(lines[5].pick.point, (Point3{100.5, 200, 0}));
  EXPECT_EQ(lines[6].selection.kind, SelectionAnswer::Kind::All);
  EXPECT_EQ(lines[7].selection.kind, SelectionAnswer::Kind::Window);
  EXPECT_EQ(lines[7].selection.corner2, (Point3{420, 297, 0}));
  EXPECT_EQ(lines[8].selection.kind, SelectionAnswer::Kind::Crossing);
  EXPECT_EQ(lines[8].selection.corner1, (Point3{-5, -5, 0}));
  EXPECT_EQ(lines[9].selection.handles, (std::vector<Text>{u"2B", u"2C", u"3D"}));
}

TEST(ScriptSyntax, RefusesMalformedLines) {
  const char* malformed[] = {
      "point 1",        // one coordinate
      "point 1,2,3,4",  // four
      "point 1;2",      // only commas separate coordinates
      "point 1,inf",    // numbers are finite
      "point 1,+-2",
      "integer 2.5",  // integers are whole as typed
      "integer 1e3",
      "pick XYZ",  // not a hex handle
      "pick 1,2 3,4",
      "select window 0,0",  // one corner
      "select handles",     // no handle
      "select all 1",      "cancel now",
      "draw 1,2",  // unknown keyword
  };
  for (const char* line : malformed) EXPECT_FALSE(parseScriptLine(line)) << line;
}

// A whole number too long for 64 bits is still a number: the request refuses it by its size.
TEST(ScriptSyntax, AWholeNumberBeyondSixtyFourBitsIsHeldAtTheEndOfTheRange) {
  EXPECT_EQ(parseScriptLine("integer 99999999999999999999")->integer,
            std::numeric_limits<long long>::max());
  EXPECT_EQ(parseScriptLine("integer -99999999999999999999")->integer,
            std::numeric_limits<long long>::min());
}

// A selection may carry its own filter, as group codes and values that must all match.
TEST(ScriptSyntax, ASelectionCarriesItsOwnFilter) {
  auto line = parseScriptLine("select window 0,0 10,10 WHERE 0=TEXT 1=轴线* 62=3");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->selection.kind, SelectionAnswer::Kind::Window);
  using Pair = std::pair<Integer, Text>;
  EXPECT_EQ(line->selection.filter, (std::vector<Pair>{{0, u"TEXT"}, {1, u"轴线*"}, {62, u"3"}}));
  EXPECT_EQ(parseScriptLine("select all where 8=CONTENT")->selection.filter,
            (std::vector<Pair>{{8, u"CONTENT"}}));
  EXPECT_TRUE(parseScriptLine("select all")->selection.filter.empty());
  const char* malformed[] = {
      "select all where",         // no condition
      "select all where 0",       // no value
      "select all where 0=",      // an empty value
      "select all where 5=X",     // a code the host's filters do not test
      "select all where 62=red",  // 62, 66 and 67 test numbers
      "select all where 66=70000",
      "select where 0=TEXT",  // no selection
  };
  for (const char* text : malformed) EXPECT_FALSE(parseScriptLine(text)) << text;
}

TEST(ScriptSyntax, MalformedLineIsRefusedByItsNumber) {
  try {
    parseScript("# header\npoint 1,2\nintegr 3\n");
    FAIL() << "a malformed line must refuse the script";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 5);
    EXPECT_EQ(f.description(), u"输入脚本第 3 行无法识别：integr 3");
  }
}

TEST(ScriptInput, AnswersInOrderAndCancelsOutOfStepRequests) {
  auto input = makeScriptInput("point 1,2\ninteger 4\npick 2A\nselect all\ncancel\npoint 9,9\n");
  EXPECT_EQ(input->getPoint(u"基点："), (Point3{1, 2, 0}));
  // Asked for a point, the script gives an integer: that request fails and the line is gone.
  EXPECT_FALSE(input->getPoint(u"第二点："));
  EXPECT_EQ(input->pickEntity(u"选择对象：").handle, u"2A");
  EXPECT_EQ(input->selectOnScreen(u"选择对象：").kind, SelectionAnswer::Kind::All);
  EXPECT_FALSE(input->getInteger(u"起始编号："));  // an explicit cancel
  EXPECT_EQ(input->getPoint(u"基点："), (Point3{9, 9, 0}));
  // Exhausted: everything from here on is a cancel.
  EXPECT_FALSE(input->getPoint(u"基点："));
  EXPECT_FALSE(input->getInteger(u"起始编号："));
  EXPECT_EQ(input->pickEntity(u"选择对象：").kind, PickAnswer::Kind::Cancel);
  EXPECT_EQ(input->selectOnScreen(u"选择对象：").kind, SelectionAnswer::Kind::Cancel);
}

// A user who types a word where a whole number is asked: the request fails with the host's type
// mismatch, which the renumbering tool tells apart from a cancel.
TEST(ScriptInput, TypedTextAnswersAnIntegerRequestOrFailsItsType) {
  auto input = makeScriptInput("typed 12\ntyped 2.5\ntyped abc def\ntyped 7\n");
  EXPECT_EQ(input->getInteger(u"起始序号："), 12);
  for (int i = 0; i < 2; ++i) {
    try {
      input->getInteger(u"起始序号：");
      FAIL() << "typed text that is no whole number must fail the request";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), 13);
      EXPECT_EQ(f.description(), u"类型不匹配");
    }
  }
  EXPECT_FALSE(input->getPoint(u"基点："));  // typed text answers integer requests only
  EXPECT_EQ(parseScriptLine("TYPED  a  b ")->typed, "a  b");
  EXPECT_FALSE(parseScriptLine("typed"));
}

TEST(ScriptInput, ReadsAScriptFileAndNamesItWhenRefusing) {
  std::string path = std::string(VEL_BINARY_DIR) + "/input_script_test.txt";
  { std::ofstream(path) << "integer 7\n\npoint 1,2,\n"; }
  try {
    makeScriptInputFromFile(path);
    FAIL() << "line 3 is malformed";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 5);
    EXPECT_NE(f.description().find(u"第 3 行"), Text::npos);
    EXPECT_NE(f.description().find(u"input_script_test.txt"), Text::npos);
  }
  { std::ofstream(path) << "integer 7\n"; }
  EXPECT_EQ(makeScriptInputFromFile(path)->getInteger(u""), 7);
  std::remove(path.c_str());

  struct Case {
    std::string path;
    Long number;
  };
  for (const auto& c : {Case{path, 53}, Case{VEL_BINARY_DIR, 75}}) {
    try {
      makeScriptInputFromFile(c.path);
      FAIL() << c.path;
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), c.number) << c.path;
    }
  }
}

}  // namespace
}  // namespace vel::host
