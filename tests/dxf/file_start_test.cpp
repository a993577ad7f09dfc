// What the first bytes of a file say it is, and the reader's refusal of a DWG naming its release.
#include "host/dxf/file_start.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dxf/failure_matchers.h"
#include "host/dxf/tags.h"

namespace vel::dxf {
namespace {

using ::testing::HasSubstr;
using Kind = FileStartKind;

TEST(FileStart, TellsDrawingsFromWhatIsNot) {
  using namespace std::string_literals;
  struct Case {
    std::string head;
    Kind kind;
    const char* release;
    const char* shown;
  } cases[] = {
      {"", Kind::kEmpty, "", ""},
      {"  0\r\nSECTION\r\n", Kind::kTextDxf, "", "  0\\r\\nSECTION\\r\\n"},
      {"\xEF\xBB\xBF"
       "999\ncomment\n",
       Kind::kTextDxf, "", "\\xef\\xbb\\xbf999\\ncomment\\n"},
      {"+0\n", Kind::kTextDxf, "", "+0\\n"},
      // A group code must end its line within the bytes read, and be a whole number.
      {"0", Kind::kNotADrawing, "", "0"},
      {"1234567\nX\n", Kind::kNotADrawing, "", "1234567\\nX\\n"},
      {"hello \"world\"\n", Kind::kNotADrawing, "", "hello \\\"world\\\"\\n"},
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR-and-more"s, Kind::kNotADrawing, "",
       "\\x89PNG\\r\\n\\x1a\\n\\x00\\x00\\x00\\rIHDR"},
      {"AutoCAD Binary DXF\r\n\x1a\0"s, Kind::kBinaryDxf, "", "AutoCAD Binary D"},
      {"AC1015\0\0\0\0\0\x06"s, Kind::kDwg, "R2000", "AC1015\\x00\\x00\\x00\\x00\\x00\\x06"},
      {"AC1032", Kind::kDwg, "R2018", "AC1032"},
      {"AC1009", Kind::kDwg, "R11/R12", "AC1009"},
      // A magic this table does not know is still a DWG file, of a release it cannot name.
      {"AC1099", Kind::kDwg, "", "AC1099"},
      {"AC1.50", Kind::kDwg, "", "AC1.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    FileStart start = classifyFileStart(c.head);
    EXPECT_EQ(start.kind, c.kind);
    EXPECT_EQ(start.release, c.release);
    EXPECT_EQ(start.shown, c.shown);
    if (c.kind == Kind::kDwg) {
      EXPECT_EQ(start.magic, c.head.substr(0, 6));
    }
  }
}

TEST(FileStart, TheReaderRefusesADwgFileNamingItsRelease) {
  EXPECT_THAT(test::refusal([] { TagStream(std::string("AC1032\0\0\0\0", 10), "plan.dwg"); }),
              HasSubstr("DWG 文件 (R2018)"));
}

}  // namespace
}  // namespace vel::dxf
