// The frame attribute tidy through its export on the real host, with the profile read through
// VelAid, bound by name beside the kernel.
#include <map>
#include <sstream>

#include "kernel_fixture.h"

namespace vel::testing {
namespace {

const char* const kTags[] = {"图号", "TITLE", "SHEETS", "PAGE", "NOTE", "BLANK"};

// An R12 drawing (code page 936): block TB with a line and the attribute definitions of kTags,
// and one reference of it at each x given, every attribute holding "old" and height 2.5.
std::string titleBlocks(const std::vector<double>& xs) {
  std::ostringstream d;
  auto g = [&](int code, const std::string& value) { d << code << "\n" << value << "\n"; };
  auto text = [](const char* utf8) { return toCodePage(fromUtf8(utf8), 936); };
  g(0, "SECTION"), g(2, "HEADER"), g(9, "$ACADVER"), g(1, "AC1009"), g(9, "$DWGCODEPAGE");
  g(3, "ANSI_936"), g(9, "$HANDSEED"), g(5, "1000"), g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "BLOCKS"), g(0, "BLOCK"), g(8, "0"), g(2, "TB"), g(70, "2");
  g(10, "0.0"), g(20, "0.0"), g(30, "0.0"), g(3, "TB");
  g(0, "LINE"), g(8, "0"), g(10, "0.0"), g(20, "0.0"), g(30, "0.0"), g(11, "100.0");
  g(21, "50.0"), g(31, "0.0");
  double y = 5;
  for (const char* tag : kTags) {
    g(0, "ATTDEF"), g(8, "0"), g(10, "5.0"), g(20, std::to_string(y)), g(30, "0.0");
    g(40, "2.5"), g(1, ""), g(3, text(tag)), g(2, text(tag)), g(70, "0");
    y += 6;
  }
  g(0, "ENDBLK"), g(8, "0"), g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "ENTITIES");
  int handle = 0x100;
  auto next = [&] {
    std::ostringstream h;
    h << std::hex << std::uppercase << handle++;
    return h.str();
  };
  for (double x : xs) {
    g(0, "INSERT"), g(5, next()), g(8, "0"), g(66, "1"), g(2, "TB"), g(10, std::to_string(x));
    g(20, "0.0"), g(30, "0.0");
    y = 5;
    for (const char* tag : kTags) {
      g(0, "ATTRIB"), g(5, next()), g(8, "0"), g(10, std::to_string(x + 5)),
          g(20, std::to_string(y));
      g(30, "0.0"), g(40, "2.5"), g(1, "old"), g(2, text(tag)), g(70, "0");
      y += 6;
    }
    g(0, "SEQEND"), g(5, next()), g(8, "0");
  }
  g(0, "ENDSEC"), g(0, "EOF");
  return d.str();
}

class FrameTidyTest : public KernelTest {
 protected:
  void open(const std::vector<double>& xs) {
    std::string path = write("frames.dxf", titleBlocks(xs));
    AppRef app;
    DocRef none;
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(app, none, caption), kTrue);
    ASSERT_EQ(OpenAcadDoc(app, doc, path), kTrue);
  }

  // Tag → (text, height, width factor) of every frame, left to right.
  struct Attribute {
    Text text;
    double height, widthFactor;
  };
  std::vector<std::map<Text, Attribute>> framesLeftToRight() {
    std::map<double, std::map<Text, Attribute>> byX;
    auto space = doc->ModelSpace();
    for (Long i = 0; i < space->Count(); ++i) {
      auto r = std::dynamic_pointer_cast<acad::AcadBlockReference>(space->Item(i));
      if (!r) continue;
      auto& frame = byX[r->InsertionPoint()[0]];
      for (auto& a : r->GetAttributes())
        frame[a->TagString()] = {a->TextString(), a->Height(), a->ScaleFactor()};
    }
    std::vector<std::map<Text, Attribute>> out;
    for (auto& [x, frame] : byX) out.push_back(frame);
    return out;
  }

  Long lastError() {
    AnsiText description;
    return VelLastError(description);
  }

  using AppRef = core::AppRef;
  using DocRef = core::DocRef;
  DocRef doc;
};

const char* const kProfile =
    "[Attribute]\n"
    "marks=DWGNO,图号;TITLE;DATE;SHEET;SHEETS;PAGE\n"
    "[note]\n"
    "内容= 审定 \n"
    "高度=3.5\n"
    "[TITLE]\n"
    "宽度比例=0.7\n"
    "内容=never: TITLE is marked\n"
    "[BLANK]\n"
    "内容=   \n"
    "高度=abc\n";

TEST_F(FrameTidyTest, FillsMarkedTagsBySheetAndTheOthersFromTheProfile) {
  std::string profile = write("marks.ini", kProfile);
  open({400, 0, 200});
  answer("select all\n");
  FrameTidy(doc, profile, "S-01", "", "2026", 3, kTrue, kTrue, kFalse);
  EXPECT_EQ(lastError(), 0);
  EXPECT_TRUE(boxes->shown().empty());
  auto frames = framesLeftToRight();
  ASSERT_EQ(frames.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto& f = frames[i];
    EXPECT_EQ(f[u"图号"].text, u"S-01");  // position 0: fixed text 1
    EXPECT_EQ(f[u"TITLE"].text, u"old");  // position 1: fixed text 2 is empty
    EXPECT_FLOAT_EQ(f[u"TITLE"].widthFactor, 0.7f);
    EXPECT_EQ(f[u"TITLE"].height, 2.5);
    EXPECT_EQ(f[u"SHEETS"].text, u"3");
    EXPECT_EQ(f[u"PAGE"].text, fromUtf8(std::to_string(i + 1) + "/3"));
    EXPECT_EQ(f[u"NOTE"].text, u"审定");
    EXPECT_FLOAT_EQ(f[u"NOTE"].height, 3.5f);
    EXPECT_EQ(f[u"NOTE"].widthFactor, 1);
    EXPECT_EQ(f[u"BLANK"].text, u"old");  // spaces only: kept
    EXPECT_EQ(f[u"BLANK"].height, 2.5);   // not a number: unchanged
  }
}

TEST_F(FrameTidyTest, WithoutMarksEveryTagTakesItsOwnContentAndTheWholeDrawingIsTaken) {
  std::string profile = write("plain.ini", "[TITLE]\n内容=总图\n[PAGE]\n内容=P\n");
  open({0, 200});
  answer("");  // no pick is asked
  FrameTidy(doc, profile, "X", "Y", "Z", 1, kTrue, kTrue, kTrue);
  EXPECT_EQ(lastError(), 0);
  for (auto& f : framesLeftToRight()) {
    EXPECT_EQ(f[u"TITLE"].text, u"总图");
    EXPECT_EQ(f[u"PAGE"].text, u"P");
    EXPECT_EQ(f[u"图号"].text, u"old");
  }
}

TEST_F(FrameTidyTest, NoFrameGoesToTheCallerWithNothingChanged) {
  std::string profile = write("marks.ini", kProfile);
  open({0});
  answer("cancel\n");
  FrameTidy(doc, profile, "S-01", "", "", 3, kTrue, kTrue, kFalse);
  EXPECT_EQ(lastError(), err::kSubscript);
  EXPECT_EQ(framesLeftToRight()[0][u"图号"].text, u"old");
}

// A size no single-precision number holds is the runtime's overflow, found before the first
// attribute is touched, wherever in the walk its tag comes.
TEST_F(FrameTidyTest, ASizeBeyondSinglePrecisionRefusesTheTidyBeforeAnythingChanges) {
  std::string profile = write("huge.ini", "[Attribute]\nmarks=图号\n[PAGE]\n高度=1e300\n");
  open({0, 200});
  answer("select all\n");
  FrameTidy(doc, profile, "S-01", "", "", 3, kTrue, kTrue, kFalse);
  AnsiText description;
  EXPECT_EQ(VelLastError(description), err::kOverflow);
  EXPECT_NE(fromAnsi(description).find(u"[PAGE] 高度=1e300"), Text::npos);
  for (auto& f : framesLeftToRight()) {
    EXPECT_EQ(f[u"图号"].text, u"old");
    EXPECT_EQ(f[u"PAGE"].height, 2.5);
  }
}

}  // namespace
}  // namespace vel::testing
