// The scheme file through ReadXmlFile and SaveXmlFile on real files.
#include "VelCore/scheme_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scratch_folder.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::core {
namespace {

namespace fs = std::filesystem;

// Builds a scheme in the shape of the shipped ones: an Adobe PDF printer, with both paper names
// equal to the scheme's name.
PlotScheme shipped(const char16_t* name, const char16_t* blocks, double w, double h) {
  PlotScheme s;
  s.ProjectName = name;
  s.PrinterName = u"Adobe PDF";
  s.PaperLocaleName = name;
  s.PaperCanonicalName = name;
  s.PaperWidth = w;
  s.PaperHeight = h;
  s.PrintStyle = u"acad.ctb";
  s.IsCovered = kTrue;
  s.NumberOfCopies = 1;
  s.BlockName = blocks;
  s.IsUse = kTrue;
  return s;
}

// The sizes are single-precision values held as doubles; the file writes them as 15 significant
// digits, for example 209.973327636719.
std::vector<PlotScheme> shippedSchemes() {
  return {shipped(u"A4", u"A4b;A4a", 209.97332763671875, 297.03182983398438),
          shipped(u"A3", u"A3a;A3b", 297.03182983398438, 420.15832519531250)};
}

// Builds one scheme element exactly as the saver writes it: CRLF line ends, children indented by
// eight spaces, and the children in the order the reader fills by position. The closing tag has no
// line end, so the next element follows on the same line after four spaces.
std::string values(const char* name, const char* blocks, const char* w, const char* h) {
  std::string s = "<Values>\r\n";
  auto field = [&](const char* tag, const std::string& v) {
    s += std::string("        <") + tag + ">" + v + "</" + tag + ">\r\n";
  };
  field("ProjectName", name);
  field("PrinterName", "Adobe PDF");
  field("PaperLocaleName", name);
  field("PaperCanonicalName", name);
  field("BlockName", blocks);
  field("IsCovered", "True");
  field("PrintStyle", "acad.ctb");
  field("IsUse", "True");
  field("PaperWidth", w);
  field("PaperHeight", h);
  field("NumberOfCopies", "1");
  return s + "</Values>";
}

// The whole expected file: one CRLF after <Root>, then four spaces before each element, then the
// closing tag and a final CRLF.
const std::string kShippedFile =
    "<Root>\r\n    " + values("A4", "A4b;A4a", "209.973327636719", "297.031829833984") + "    " +
    values("A3", "A3a;A3b", "297.031829833984", "420.158325195313") + "</Root>\r\n";

// Each test gets its own scratch folder, which is removed afterwards.
class SchemeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = vel::testing::makeScratchFolder("velora-schemes"); }
  void TearDown() override { fs::remove_all(dir); }
  AnsiText at(const char* name) { return (dir / name).string(); }
  std::string bytesOf(const char* name) { return readWholeFile(dir / name); }
  void write(const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  fs::path dir;
};

// The path is given without an extension: the saver appends .xml and creates nothing at the bare
// path.
TEST_F(SchemeFileTest, ShippedSchemesAreWrittenByteForByte) {
  VArray<PlotScheme> list(0, shippedSchemes());
  SaveXmlFile(list, at("PlotSet"));
  EXPECT_EQ(bytesOf("PlotSet.xml"), kShippedFile);
  EXPECT_FALSE(fs::exists(dir / "PlotSet"));
  // The file the product ships is the same bytes.
  EXPECT_EQ(readWholeFile(fs::path(VEL_SOURCE_DIR) / "examples/Date/PlotSet.xml"), kShippedFile);
}

TEST_F(SchemeFileTest, NumbersMarkupAndExtensions) {
  // Numbers keep at most 15 significant digits and drop trailing zeros (420.0 gives "420"). The
  // 15-digit rounding carries 999999999999999.9 up to 1E+15, written with a sign and two exponent
  // digits. 0.0000015 also takes exponent form, while -0.000123 and 1234567 stay plain.
  EXPECT_EQ(formatSchemeNumber(209.97332763671875), "209.973327636719");
  EXPECT_EQ(formatSchemeNumber(420.0), "420");
  EXPECT_EQ(formatSchemeNumber(420.1583251953125), "420.158325195313");  // a tie rounds away
  EXPECT_EQ(formatSchemeNumber(0.5), "0.5");
  EXPECT_EQ(formatSchemeNumber(-0.000123), "-0.000123");
  EXPECT_EQ(formatSchemeNumber(999999999999999.9), "1E+15");
  EXPECT_EQ(formatSchemeNumber(0.0000015), "1.5E-06");
  EXPECT_EQ(formatSchemeNumber(1234567.0), "1234567");

  // The name holds all three markup characters, and the block name holds characters outside ASCII.
  PlotScheme odd = shipped(u"A&<B>", u"图框;A4", 210, 297);
  VArray<PlotScheme> list(0, {odd});
  // An upper-case .XML extension is kept as it is: the file is read back under this same name.
  SaveXmlFile(list, at("Upper.XML"));
  std::string bytes = bytesOf("Upper.XML");
  // The markup characters are escaped in the element text, while the block name's characters are
  // written unescaped, matching the literal's bytes.
  EXPECT_NE(bytes.find("<ProjectName>A&amp;&lt;B&gt;</ProjectName>"), std::string::npos);
  EXPECT_NE(bytes.find("<BlockName>图框;A4</BlockName>"), std::string::npos);

  VArray<PlotScheme> back;
  ReadXmlFile(back, at("Upper.XML"));
  ASSERT_EQ(back.ubound(), 0);
  // Escaping and the non-ASCII text survive a save and a read unchanged.
  EXPECT_EQ(back[0], odd);
}

// When the list is one scheme with an empty name, saving deletes the file at the path exactly as
// given, without adding .xml, so PlotSet.xml is untouched. A nameless scheme inside a longer list
// is saved like the others, and an empty list creates no file.
TEST_F(SchemeFileTest, OneNamelessSchemeDeletesThePathAsGiven) {
  write("PlotSet", "old");
  write("PlotSet.xml", "keep");
  VArray<PlotScheme> nameless(0, {PlotScheme{}});
  SaveXmlFile(nameless, at("PlotSet"));
  EXPECT_FALSE(fs::exists(dir / "PlotSet"));
  EXPECT_EQ(bytesOf("PlotSet.xml"), "keep");

  PlotScheme named = shipped(u"A4", u"A4a", 210, 297);
  VArray<PlotScheme> two(0, {PlotScheme{}, named});
  SaveXmlFile(two, at("Two.xml"));
  VArray<PlotScheme> back;
  ReadXmlFile(back, at("Two.xml"));
  EXPECT_EQ(back.ubound(), 1);

  VArray<PlotScheme> empty;
  SaveXmlFile(empty, at("None.xml"));
  EXPECT_FALSE(fs::exists(dir / "None.xml"));
}

// A missing folder is reported as error 76. A read-only folder gives 75 and leaves the old file's
// bytes in place; in either case no temporary file is left.
TEST_F(SchemeFileTest, SavingIntoAMissingFolderFailsToTheCallerAndKeepsNothingHalfWritten) {
  VArray<PlotScheme> list(0, shippedSchemes());
  SaveXmlFile(list, (dir / "no-such-folder" / "PlotSet.xml").string());
  AnsiText description;
  EXPECT_EQ(VelLastError(description), 76);

  write("PlotSet.xml", kShippedFile);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  list[0].ProjectName = u"changed";
  SaveXmlFile(list, at("PlotSet.xml"));
  Long number = VelLastError(description);
  fs::permissions(dir, fs::perms::owner_all);
  if (::geteuid() != 0) {  // root writes into read-only folders
    EXPECT_EQ(number, 75);
    EXPECT_EQ(bytesOf("PlotSet.xml"), kShippedFile);
  }
  // Temporary files start with ".PlotSet", so an entry with that prefix means a write was left
  // half done.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().rfind(".PlotSet", 0), std::string::npos)
        << "temporary file left behind";
}

// The file starts with a UTF-8 byte-order mark. The first element, whose first child is not
// ProjectName, yields no scheme. Scheme A has only two children, so its other fields stay at their
// defaults. For B, IsCovered matches True regardless of case, IsUse takes -1 as true, and spaces
// around a number are ignored. For C, children are filled by position, not by name.
TEST_F(SchemeFileTest, ReadingByPositionWithConversionsThatMayFail) {
  write("odd.xml",
        "\xEF\xBB\xBF<Root>"
        "<Values><PrinterName>P</PrinterName><ProjectName>skipped</ProjectName></Values>"
        "<Values><ProjectName>A</ProjectName><PrinterName>P</PrinterName></Values>"
        "<Values><ProjectName>B</ProjectName><PrinterName>Q</PrinterName>"
        "<PaperLocaleName>L</PaperLocaleName><PaperCanonicalName>C</PaperCanonicalName>"
        "<BlockName>X</BlockName><IsCovered>tRUE</IsCovered><PrintStyle>s.ctb</PrintStyle>"
        "<IsUse>-1</IsUse><PaperWidth>abc</PaperWidth><PaperHeight> 297.5 </PaperHeight>"
        "<NumberOfCopies>2.5</NumberOfCopies></Values>"
        "<Values><ProjectName>C</ProjectName><PrinterName>R</PrinterName>"
        "<IsCovered>False</IsCovered><PaperLocaleName>swapped</PaperLocaleName></Values>"
        "</Root>");
  VArray<PlotScheme> list;
  ReadXmlFile(list, at("odd.xml"));
  ASSERT_EQ(list.ubound(), 2);
  EXPECT_EQ(list[0].ProjectName, u"A");
  EXPECT_EQ(list[0].PaperWidth, 0);
  EXPECT_EQ(list[0].NumberOfCopies, 0);
  EXPECT_EQ(list[0].IsUse, kFalse);
  EXPECT_EQ(list[1].IsCovered, kTrue);
  EXPECT_EQ(list[1].IsUse, kTrue);
  EXPECT_EQ(list[1].PaperWidth, 0);  // "abc" leaves it
  EXPECT_EQ(list[1].PaperHeight, 297.5);
  EXPECT_EQ(list[1].NumberOfCopies, 2);  // halves to even
  // Children are taken by position: the third child fills PaperLocaleName.
  EXPECT_EQ(list[2].PaperLocaleName, u"False");
  EXPECT_EQ(list[2].PaperCanonicalName, u"swapped");
}

TEST_F(SchemeFileTest, AMissingOrBrokenFileLeavesTheListAsItWas) {
  VArray<PlotScheme> list(0, shippedSchemes());
  // Growing the list to five entries (ubound 4) makes any change in its length show.
  list.redimPreserve(4);
  ReadXmlFile(list, at("missing.xml"));
  EXPECT_EQ(list.ubound(), 4);
  write("broken.xml", "<Root><Values><ProjectName>A</ProjectName>");
  ReadXmlFile(list, at("broken.xml"));
  EXPECT_EQ(list.ubound(), 4);
  write("none.xml", "<Root><Other/></Root>");
  ReadXmlFile(list, at("none.xml"));
  EXPECT_EQ(list.ubound(), 4);

  // A shorter file ends the list at its schemes; fields that do not convert keep old values.
  write("one.xml",
        "<Root><Values><ProjectName>N</ProjectName><PrinterName>P</PrinterName>"
        "<PaperLocaleName>L</PaperLocaleName><PaperCanonicalName>C</PaperCanonicalName>"
        "<BlockName>B</BlockName><IsCovered></IsCovered></Values></Root>");
  ReadXmlFile(list, at("one.xml"));
  ASSERT_EQ(list.ubound(), 0);
  EXPECT_EQ(list[0].ProjectName, u"N");
  EXPECT_EQ(list[0].IsCovered, kTrue);  // empty text does not convert: the old value stays
  // PaperWidth is absent from the element altogether, and the old value stays as well, unlike
  // scheme A in the previous test, which started from defaults.
  EXPECT_EQ(list[0].PaperWidth, 209.97332763671875);
}

}  // namespace
}  // namespace vel::core
