// Saving over an existing scheme file: its encoding, and everything it holds beyond the schemes'
// fields, survive a read, a change and a save; what cannot be written back exactly is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "VelCore/scheme_document.h"
#include "scheme_values.h"
#include "scratch_folder.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::core {
namespace {

namespace fs = std::filesystem;

using vel::testing::schemeValues;

// A file as users keep them: a declaration, comments, a processing instruction, attributes,
// unknown elements inside and beside the scheme, both forms of an empty element, a character
// reference, CDATA, and a name outside ASCII.
std::string keptFile(const std::string& declaration, const std::string& blocks,
                     const std::string& copies) {
  // The block names and copies are the fields a test changes, so the expected file after a save is
  // the same call with the new values; everything else must come back byte for byte.
  return declaration +
         "<!-- 本单位的出图方案 -->\r\n<?velora keep?>\r\n<Root version=\"2\">\r\n    " +
         schemeValues("竖向A4图框", blocks, copies,
                      "        <Remark>图签在右下角 &#x2460;&amp;<![CDATA[ <b> ]]></Remark>\r\n"
                      "        <Empty></Empty><Closed/>\r\n") +
         "    <Backup when=\"2024\"/></Root>\r\n";
}

// Every test works on one file, PlotSet.xml, in its own scratch folder.
class SchemeRewriteTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = vel::testing::makeScratchFolder("velora-scheme-rewrite"); }
  void TearDown() override { fs::remove_all(dir); }
  AnsiText path() const { return (dir / "PlotSet.xml").string(); }
  void write(const std::string& bytes) const {
    std::ofstream(dir / "PlotSet.xml", std::ios::binary) << bytes;
  }
  std::string bytes() const { return readWholeFile(dir / "PlotSet.xml"); }
  // Reads into a fresh, unsized list, so what comes back is only what the file gives.
  VArray<PlotScheme> read() const {
    VArray<PlotScheme> list;
    ReadXmlFile(list, path());
    return list;
  }
  // Saves the list; the failure's number and description, or 0 and nothing.
  std::pair<Long, std::string> save(VArray<PlotScheme>& list) const {
    SaveXmlFile(list, path());
    AnsiText description;
    Long number = VelLastError(description);
    return {number, description};
  }
  fs::path dir;
};

// The mark's bytes are put ahead of the text, and the code page is the one the whole text,
// declaration included, is encoded in for both the written and the expected bytes.
struct EncodingCase {
  const char* note;
  std::string bom;
  const char* declaration;
  int codePage;
};

// Each case writes the file in its encoding, reads it, and changes the block names and copies. It
// then saves and expects exactly the same template re-encoded, with comments, instructions,
// attributes, CDATA and unknown elements kept.
TEST_F(SchemeRewriteTest, AFileIsReadInItsEncodingAndWrittenBackInItWithAllItHolds) {
  const EncodingCase cases[] = {
      {"GBK bytes declared GB2312", "", "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n", 936},
      {"declared gbk, in lower case", "", "<?xml version='1.0' encoding='gbk'?>\r\n", 936},
      {"GB18030", "", "<?xml version=\"1.0\" encoding=\"GB18030\"?>\r\n", 54936},
      {"UTF-16 LE with its mark", "\xFF\xFE", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n",
       1200},
      {"UTF-16 BE with its mark", "\xFE\xFF", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n",
       1201},
      {"UTF-8 with its mark", "\xEF\xBB\xBF", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
       65001},
      {"UTF-8 without a declaration", "", "", 65001},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.note);
    // Converts the UTF-8 template into the case's code page and prefixes the mark, if any.
    auto encoded = [&](const std::string& utf8) {
      return c.bom + toCodePage(fromUtf8(utf8), c.codePage);
    };
    write(encoded(keptFile(c.declaration, "A4b;A4a", "1")));
    VArray<PlotScheme> list = read();
    ASSERT_EQ(list.ubound(), 0);
    EXPECT_EQ(list[0].ProjectName, u"竖向A4图框");

    // 𠀀 is U+20000, outside the Basic Multilingual Plane, so the UTF-16 cases must write it as a
    // surrogate pair and the UTF-8 case as four bytes.
    list[0].BlockName = u"图框𠀀;A4a";
    list[0].NumberOfCopies = 3;
    if (c.codePage == 936) list[0].BlockName = u"图框;A4a";  // GBK has no U+20000
    // The block names are taken after the GBK replacement, so the expectation holds what was
    // actually saved.
    const std::string blocks = toUtf8(list[0].BlockName);
    auto [number, told] = save(list);
    ASSERT_EQ(number, 0) << told;
    EXPECT_EQ(bytes(), encoded(keptFile(c.declaration, blocks, "3")));
    // Saving what was read changes nothing.
    list = read();
    // A second read and save must leave the bytes identical, so nothing drifts from one save to
    // the next.
    ASSERT_EQ(save(list).first, 0);
    EXPECT_EQ(bytes(), encoded(keptFile(c.declaration, blocks, "3")));
  }
  // The bytes themselves, not only what the code-page services make of them.
  write(std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Root>\r\n    ") +
        schemeValues("\xCA\xFA\xCF\xF2"
                     "A4\xCD\xBC\xBF\xF2") +
        "</Root>\r\n");
  VArray<PlotScheme> list = read();
  ASSERT_EQ(list.ubound(), 0);
  EXPECT_EQ(list[0].ProjectName, u"竖向A4图框");
  list[0].NumberOfCopies = 2;
  ASSERT_EQ(save(list).first, 0);
  // The expected bytes are the written ones, with only the copies changed to 2.
  EXPECT_EQ(bytes(), std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Root>\r\n    ") +
                         schemeValues("\xCA\xFA\xCF\xF2"
                                      "A4\xCD\xBC\xBF\xF2",
                                      "A4b;A4a", "2") +
                         "</Root>\r\n");
}

// Each case writes a file and changes the block names. The save must fail with error 5 and a
// description containing the case's text, and the file must keep its exact bytes. In the
// byte-sequence case, 41 bytes of declaration, 6 of <Root> and 5 of "<!-- " come before \x81,
// hence byte 52.
TEST_F(SchemeRewriteTest, WhatCannotBeWrittenBackExactlyIsRefusedAndTheFileKept) {
  const std::string gb2312 = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n";
  struct Case {
    const char* note;
    std::string file;
    const char16_t* blocks;  // the change made before saving
    const char* told;
  };
  const Case cases[] = {
      {"an emoji has no place in GBK", gb2312 + "<Root>" + schemeValues("\xCA\xFA") + "</Root>",
       u"A4😀", "方案“竖”的 BlockName 含有 GB2312 编码无法保存的字符“😀”（U+1F600）"},
      {"nor has Hangul", gb2312 + "<Root>" + schemeValues("A4") + "</Root>", u"한",
       "方案“A4”的 BlockName 含有 GB2312 编码无法保存的字符“한”（U+D55C）"},
      {"an encoding the code pages do not know",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><Root>" + schemeValues("A4") + "</Root>",
       u"X", "方案文件的编码 Shift_JIS 无法读写"},
      {"a byte sequence GBK does not allow",
       gb2312 + "<Root><!-- \x81\x20 -->" + schemeValues("A4") + "</Root>", u"X",
       "方案文件第 52 字节起不是有效的 GB2312 文本"},
      {"GBK bytes in a file that declares nothing, so UTF-8",
       "<Root>" + schemeValues("\xCA\xFA") + "</Root>", u"X", "不是有效的 UTF-8 文本"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    write(c.file);
    // The list starts with one scheme named A4, so in the cases where reading fails and leaves the
    // list as it was, there is still a scheme to change and save.
    VArray<PlotScheme> list(0, {PlotScheme{}});
    list[0].ProjectName = u"A4";
    ReadXmlFile(list, path());
    list[0].BlockName = c.blocks;
    auto [number, told] = save(list);
    EXPECT_EQ(number, 5);
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_EQ(bytes(), c.file);
  }
}

// A comment before the first scheme, a Keep child inside A and an Other element after the last
// scheme must all survive each change to the list.
TEST_F(SchemeRewriteTest, AddedRemovedRenamedAndReorderedSchemesKeepWhatTheFileHolds) {
  const std::string head = "<Root>\r\n    <!-- 说明 -->\r\n    ";
  const std::string a = schemeValues("A", "A4a", "1", "        <Keep>a</Keep>\r\n");
  const std::string b = schemeValues("B");
  const std::string c = schemeValues("C");
  const std::string file =
      head + a + "    " + b + "    " + c + "<Other note='say \"hi\"'/></Root>\r\n";
  // Apostrophes become quotation marks, so the mark inside must be written as a reference.
  const std::string tail = "<Other note=\"say &quot;hi&quot;\"/></Root>\r\n";
  using List = std::vector<PlotScheme>;
  struct Case {
    const char* note;
    std::function<void(List&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"unchanged", [](List&) {}, head + a + "    " + b + "    " + c + tail},
      {"one removed", [](List& l) { l.erase(l.begin() + 1); }, head + a + "    " + c + tail},
      {"the first removed", [](List& l) { l.erase(l.begin()); },
       "<Root>\r\n    <!-- 说明 -->\r\n    " + b + "    " + c + tail},
      {"one added",
       [](List& l) {
         // The copy carries A's fields but is named D, so it matches no element in the file. It is
         // written as a fresh element without A's Keep child, after the last scheme.
         l.push_back(l[0]);
         l.back().ProjectName = u"D";
       },
       head + a + "    " + b + "    " + c + "    " + schemeValues("D", "A4a") + tail},
      {"one renamed", [](List& l) { l[1].ProjectName = u"B2"; },
       head + a + "    " + schemeValues("B2") + "    " + c + tail},
      {"reordered",
       [](List& l) {
         // The elements move with the schemes, so A's Keep child goes with A to second place.
         l = {l[2], l[0], l[1]};
       },
       head + c + "    " + a + "    " + b + tail},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.note);
    write(file);
    // items() gives the schemes as a std::vector, so the changes can use erase and push_back.
    List list = read().items();
    ASSERT_EQ(list.size(), 3u);
    k.change(list);
    VArray<PlotScheme> saved(0, list);
    ASSERT_EQ(save(saved).first, 0);
    EXPECT_EQ(bytes(), k.expected);
  }

  // Fields a scheme's element does not have are added after its last child, indented alike.
  write(
      "<Root>\r\n    <Values>\r\n        <ProjectName>S</ProjectName>\r\n"
      "        <PrinterName>Adobe PDF</PrinterName>\r\n</Values></Root>\r\n");
  VArray<PlotScheme> list = read();
  ASSERT_EQ(list.ubound(), 0);
  // Only two fields exist in the file; the rest are set to the values the expected element holds,
  // so all missing children must be appended.
  list[0] = PlotScheme{};
  list[0].ProjectName = u"S";
  list[0].PrinterName = u"Adobe PDF";
  list[0].PaperLocaleName = list[0].PaperCanonicalName = u"A4";
  list[0].BlockName = u"A4b;A4a";
  list[0].IsCovered = list[0].IsUse = kTrue;
  list[0].PrintStyle = u"acad.ctb";
  list[0].PaperWidth = 209.97332763671875;
  list[0].PaperHeight = 297.03182983398438;
  list[0].NumberOfCopies = 1;
  ASSERT_EQ(save(list).first, 0);
  EXPECT_EQ(bytes(), "<Root>\r\n    " + schemeValues("S") + "</Root>\r\n");
}

// Each entry of the list gets the index of its element in the file, or -1. A name match comes
// first; failing that, the element at the same index is used if it is still unmatched. With the
// file A, B, C and the list A, C, D: C takes index 2, so D's place, index 2, is already taken and
// D gets -1. Equal names are matched in order.
TEST(MatchSchemes, ByNameThenByPlace) {
  auto named = [](std::initializer_list<const char16_t*> names) {
    std::vector<PlotScheme> list(names.size());
    std::size_t i = 0;
    for (const char16_t* n : names) list[i++].ProjectName = n;
    return list;
  };
  struct Case {
    const char* note;
    std::vector<PlotScheme> inFile, list;
    std::vector<int> match;
  };
  const Case cases[] = {
      {"same", named({u"A", u"B"}), named({u"A", u"B"}), {0, 1}},
      {"renamed in place", named({u"A", u"B", u"C"}), named({u"A", u"X", u"C"}), {0, 1, 2}},
      {"removed, then one added", named({u"A", u"B", u"C"}), named({u"A", u"C", u"D"}), {0, 2, -1}},
      {"reordered", named({u"A", u"B"}), named({u"B", u"A"}), {1, 0}},
      {"two of one name keep their order", named({u"A", u"A"}), named({u"A", u"A"}), {0, 1}},
      {"a new file", {}, named({u"A"}), {-1}},
  };
  for (const Case& c : cases) EXPECT_EQ(matchSchemes(c.inFile, c.list), c.match) << c.note;
}

}  // namespace
}  // namespace vel::core
