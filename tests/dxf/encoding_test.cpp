/*
 * Checks the DXF text codec: which code page a header's version and $DWGCODEPAGE select, how raw
 * bytes become text with \U+ and \M+ escapes resolved, and how text goes back to bytes, with \U+
 * escapes for characters the page cannot hold.
 */
#include "host/dxf/encoding.h"

#include <gtest/gtest.h>

#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

TEST(Encoding, CodecFromHeader) {
  struct Case {
    const char* ver;
    const char* cp;
    int expected;
  } cases[] = {
      {"AC1015", "ANSI_936", 936},    {"AC1018", "ANSI_1251", 1251}, {"AC1009", "ANSI_932", 932},
      {"AC1015", "", 1252},           {"AC1015", "ANSI_999", 1252},  {"AC1015", "dos437", 1252},
      {"", "ANSI_950", 950},          {"AC1021", "ANSI_936", 65001},  // UTF-8 from R2007 on
      {"AC1032", "ANSI_1252", 65001},
  };
  // An empty version still takes the named page, while an unknown, empty or non-ANSI page name
  // falls back to 1252.
  for (const auto& c : cases)
    EXPECT_EQ(codecFor(c.ver, c.cp).codePage, c.expected) << c.ver << " " << c.cp;
}

TEST(Encoding, DecodesCodePagesAndEscapes) {
  struct Case {
    const char* note;
    std::string raw;
    int codePage;
    const char* expected;  // UTF-8
  } cases[] = {
      {"ascii", "A-01", 936, "A-01"},
      {"GBK", "\xBD\xE1\xB9\xB9\xC6\xBD\xC3\xE6\xCD\xBC", 936, "结构平面图"},
      {"1252",
       "Stra\xDF"
       "e",
       1252, "Straße"},
      {"UTF-8", "结构", 65001, "结构"},
      {"\\U+ in a code page file", "\\U+7ED3\\U+6784-1", 1252, "结构-1"},
      {"\\U+ lower case, in UTF-8", "x\\U+00b0y", 65001, "x°y"},
      {"\\U+ too short stays", "\\U+7ED", 1252, "\\U+7ED"},
      {"\\M+5 is GBK", "\\M+5BDE1", 1252, "结"},
      {"\\M+1 is Shift-JIS", "\\M+182A0", 1252, "あ"},
      {"\\M+2 is Big5", "\\M+2A4A4", 1252, "中"},
      {"\\M+3 is Korean", "\\M+3B0A1", 1252, "가"},
      {"\\M+4 (Johab) stays", "\\M+48861", 1252, "\\M+48861"},
      {"MTEXT codes untouched", "{\\fSimSun|b0;\\H2.5;A}\\P", 936, "{\\fSimSun|b0;\\H2.5;A}\\P"},
  };
  // \U+ needs four hex digits, in either case. \M+ takes a page digit and four hex digits for one
  // double-byte character. The Johab digit 4 is left as text.
  for (const auto& c : cases)
    EXPECT_EQ(toUtf8(decodeText(c.raw, TextCodec{c.codePage})), c.expected) << c.note;
}

TEST(Encoding, EncodesWhatTheCodePageCannotHoldAsEscapes) {
  EXPECT_EQ(encodeText(u"结构 A", TextCodec{936}), "\xBD\xE1\xB9\xB9 A");
  // The first character has no 1252 byte and becomes an escape, while the degree sign fits in one
  // byte.
  EXPECT_EQ(encodeText(u"结°", TextCodec{1252}), "\\U+7ED3\xB0");
  EXPECT_EQ(encodeText(u"结构", TextCodec{65001}), "结构");
  for (int cp : {936, 1252, 932}) {
    const Text text = u"图号 Ø12 ±0.5 ☃ 结构";
    EXPECT_EQ(decodeText(encodeText(text, TextCodec{cp}), TextCodec{cp}), text) << cp;
  }
}

}  // namespace
}  // namespace vel::dxf
