/*
 * Checks the output-name helpers: numbers padded to three digits but never cut, a name stripped of
 * only its last extension, temporary-folder patterns that fall back to /tmp/ when the base is
 * empty or absent, and output folders that always end in a separator.
 */
#include "VelCore/output_naming.h"

#include <gtest/gtest.h>

namespace vel::core {
namespace {

TEST(OutputNaming, NumbersStemsAndFolders) {
  EXPECT_EQ(threeDigitNumber(1), u"001");
  EXPECT_EQ(threeDigitNumber(12), u"012");
  EXPECT_EQ(threeDigitNumber(123), u"123");
  EXPECT_EQ(threeDigitNumber(1234), u"1234");
  EXPECT_EQ(drawingStem(u"Plan.dwg"), u"Plan");
  EXPECT_EQ(drawingStem(u"a.b.dxf"), u"a.b");
  EXPECT_EQ(drawingStem(u"NoDot"), u"NoDot");
  EXPECT_EQ(temporaryFolderPattern(u"/var/tmp/", 4), u"/var/tmp/bpTmp4-XXXXXX");
  EXPECT_EQ(temporaryFolderPattern(u"", 0), u"/tmp/bpTmp0-XXXXXX");
  EXPECT_EQ(temporaryFolderPattern(std::nullopt, 2), u"/tmp/bpTmp2-XXXXXX");
  EXPECT_EQ(outputFolder(u"/out", u"/dwg"), u"/out/");
  EXPECT_EQ(outputFolder(u"/out/", u"/dwg"), u"/out/");
  // A folder starting with <FilePath> is replaced by the drawing's folder, and whatever follows
  // the tag is dropped.
  EXPECT_EQ(outputFolder(u"<FilePath>/pdf", u"/dwg"), u"/dwg/");
}

TEST(OutputNaming, AttributeValuesNeverLeaveTheOutputFolder) {
  EXPECT_EQ(nameRuleTag(u"<Att:DWGNO>"), u"DWGNO");
  EXPECT_EQ(nameRuleTag(u"<Att:>"), u"");
  EXPECT_EQ(nameRuleTag(u"<Att>"), u"");  // too short to name a tag
  EXPECT_EQ(safeFileName(u"结施-01"), u"结施-01");
  // Separators and reserved characters each become an underscore, and a NUL becomes one too. Dots
  // are kept inside a longer name, but a name of only dots becomes "_".
  EXPECT_EQ(safeFileName(u"../../etc/passwd"), u".._.._etc_passwd");
  EXPECT_EQ(safeFileName(u".."), u"_");
  EXPECT_EQ(safeFileName(u"."), u"_");
  EXPECT_EQ(safeFileName(u"a\\b:c*d?e\"f<g>h|i"), u"a_b_c_d_e_f_g_h_i");
  EXPECT_EQ(safeFileName(Text(u"x\0y", 3)), u"x_y");
}

}  // namespace
}  // namespace vel::core
