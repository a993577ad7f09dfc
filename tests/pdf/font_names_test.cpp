// Fonts of a plot file that share an embedding name get names of their own.
#include "pdf/font_names.h"

#include <gtest/gtest.h>

namespace vel::pdf {
namespace {

TEST(FontNames, RepeatedNamesAreRenamedToNamesTheFileDoesNotUse) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;  // nullptr: nothing to rename
  } cases[] = {
      {"no fonts", "%!PS\nshowpage\n", nullptr},
      {"every name once", "/FontName /A def\n/FontName /B def\n", nullptr},
      {"a repeat", "/FontName /A def\n/f-0-1 x\n/FontName /A def\n",
       "/FontName /A def\n/f-0-1 x\n/FontName /A_1 def\n"},
      {"a name already taken is passed over",
       "/FontName /A def\n/FontName /A_1 def\n/FontName /A def\n/FontName /A def\n",
       "/FontName /A def\n/FontName /A_1 def\n/FontName /A_2 def\n/FontName /A_3 def\n"},
      {"leading blanks, CR line ends and the last line without an end",
       "  /FontName /A def\r\n\t/FontName /A def  \r\n/FontName /A def",
       "  /FontName /A def\r\n\t/FontName /A_1 def  \r\n/FontName /A_2 def"},
      {"only lines that are nothing but the definition",
       "/FontName /A def\ndup /FontName /A def put\n/FontName /A def % note\n/FontName /Ab def\n",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::string> out = withUniqueFontNames(c.in);
    if (c.out) {
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(*out, c.out);
    } else {
      EXPECT_FALSE(out.has_value()) << *out;
    }
  }
}

}  // namespace
}  // namespace vel::pdf
