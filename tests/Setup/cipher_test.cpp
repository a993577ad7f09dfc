/*
 * Tests the code that turns text into signed decimal numbers and back, the keyed cipher over
 * printable ASCII, and the block encoding that chains them so package text survives as printable
 * ASCII.
 */
#include "Setup/cipher.h"

#include <gtest/gtest.h>

namespace vel::setup {
namespace {

// Each UTF-16 unit is read as a signed 16-bit value; a non-negative one gets a space in the sign
// place.
TEST(ChrToAsc, WritesEachCodeUnitWithItsSignPlace) {
  EXPECT_EQ(chrToAsc(u""), u"");
  EXPECT_EQ(chrToAsc(u"A\n"), u" 65 10");
  EXPECT_EQ(chrToAsc(u"\u4E2D"), u" 20013");
  EXPECT_EQ(chrToAsc(u"\u8000\uFFFF\u7FFF"), u"-32768-1 32767");
  // U+8BB8 is 35768, minus 65536 gives -29768.
  EXPECT_EQ(chrToAsc(u"许"), u"-29768");
}

TEST(AscToChr, ReadsNumbersBackIntoCodeUnits) {
  EXPECT_EQ(ascToChr(u""), u"");
  EXPECT_EQ(ascToChr(u" 65 10"), u"A\n");
  // A minus sign starts the next number, so negative numbers need no separator.
  EXPECT_EQ(ascToChr(u"-32768-1 32767"), u"\u8000\uFFFF\u7FFF");
  Text plain = u"许可协议\r\n第二行\r第三行 ABC -1 ;\uFF1B，";
  EXPECT_EQ(ascToChr(chrToAsc(plain)), plain);
}

TEST(AscToChr, RefusesWhatNoNumberTextHolds) {
  // Refused: a lone sign, a non-digit, 999999 above the range, -32769 below it, and a doubled
  // space.
  for (std::u16string_view bad : {u"-", u" 6x5", u" 999999", u"-32769", u"  65", u"12"}) {
    if (bad == u"12") {
      EXPECT_EQ(ascToChr(bad), u"\u000C");  // a number may start without its sign place
      continue;
    }
    EXPECT_THROW(ascToChr(bad), PackageError) << std::string(bad.begin(), bad.end());
  }
}

// The values below pin the generator: packages made by any builder must keep deciphering.
TEST(StrCipher, MatchesThePinnedKeystream) {
  // The seed from the package key is pinned so that ciphered output stays the same.
  EXPECT_EQ(keySeed(kPackageKey), 222162296);
  EXPECT_EQ(strCipher(u" 65 10", kPackageKey), u"F*E\"X%");
  EXPECT_EQ(strCipher(u" 20013 25991-29768 21487 13 10", kPackageKey),
            u"F&@2X(>[1L!?-x^~+RE9>:r-TeOgaR");
  EXPECT_EQ(strDecipher(u"F&@2X(>[1L!?-x^~+RE9>:r-TeOgaR", kPackageKey),
            u" 20013 25991-29768 21487 13 10");
}

TEST(StrCipher, DropsCharactersOutsidePrintableAsciiWithoutDrawing) {
  // Characters outside 32..126 are dropped before ciphering and take nothing from the keystream,
  // so stripped and unstripped input match.
  EXPECT_EQ(strCipher(u"\n 65\u4E2D 10\r", kPackageKey), strCipher(u" 65 10", kPackageKey));
  EXPECT_EQ(strCipher(u"abc", kPackageKey), strCipher(u"abc", kPackageKey));
  EXPECT_NE(strCipher(u"abc", u"other key"), strCipher(u"abc", kPackageKey));
  Text all;
  // All 95 printable characters go in; each ciphered one stays printable and deciphers back.
  for (char16_t c = 32; c <= 126; ++c) all += c;
  Text ciphered = strCipher(all, kPackageKey);
  for (char16_t c : ciphered) EXPECT_TRUE(c >= 32 && c <= 126);
  EXPECT_EQ(strDecipher(ciphered, kPackageKey), all);
}

TEST(TextBlock, RoundTripsChineseAndLineBreaks) {
  Text licence = u"软件许可协议\r\n\r\n一、本软件……\n二、Copyright © 2026\r";
  // The block holds only printable ASCII, and decoding gives back CR, LF and Chinese unchanged.
  std::string block = encodeBlock(licence);
  for (char c : block) EXPECT_TRUE(c >= 32 && c <= 126);
  EXPECT_EQ(decodeBlock(block), licence);
}

}  // namespace
}  // namespace vel::setup
