// The plot-file converter on real PostScript through Ghostscript's library, its PDFs read back
// with poppler and qpdf.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "pdf/distiller.h"
#include "pdf/sample_pdfs.h"
#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel::pdf {
namespace {

namespace fs = std::filesystem;
using vel::testing::PageFacts;
using vel::testing::pagesOf;
using vel::testing::quoted;
using vel::testing::runCommand;

// One A4 page with a line of text in a standard font, which the reader is not asked to have.
constexpr const char* kHelveticaPage =
    "%!PS\n"
    "<< /PageSize [595 842] >> setpagedevice\n"
    "/Helvetica findfont 24 scalefont setfont\n"
    "72 720 moveto (Velora plot) show\n"
    "showpage\n";

class DistillerTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = vel::testing::makeScratchFolder("velpdf"); }
  void TearDown() override { fs::remove_all(dir); }

  fs::path write(const std::string& name, const std::string& content) {
    fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  Integer convert(const fs::path& plot, const fs::path& pdf, const Text& jobOptions = u"") {
    return distiller.FileToPDF(fromUtf8(plot.string()), fromUtf8(pdf.string()), jobOptions);
  }

  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Distiller distiller;
  fs::path dir;
};

TEST_F(DistillerTest, EverySettingEmbedsEvenTheStandardFonts) {
  fs::path plot = write("plan.ps", kHelveticaPage);
  for (const char16_t* options : {u"", u"Standard", u"smallest file size",
                                  u"High Quality Print.joboptions", u"Press Quality"}) {
    SCOPED_TRACE(toUtf8(options));
    fs::path pdf = dir / "plan.pdf";
    ASSERT_EQ(convert(plot, pdf, options), 1);
    std::string fonts = runCommand("pdffonts " + quoted(pdf));
    EXPECT_TRUE(std::regex_search(fonts, std::regex(R"([A-Z]{6}\+\S*Helvetica\S*\s.*\byes\b)")))
        << fonts;
    EXPECT_NE(runCommand("pdftotext " + quoted(pdf) + " -").find("Velora plot"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "plan.log"));
  }
}

TEST_F(DistillerTest, UnknownSettingsAreRefusedBeforeAnythingIsWritten) {
  fs::path plot = write("plan.ps", kHelveticaPage);
  try {
    convert(plot, dir / "plan.pdf", u"Nice");
    FAIL() << "an unknown setting must fail";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kInvalidCall);
  }
  EXPECT_FALSE(fs::exists(dir / "plan.pdf"));
  EXPECT_FALSE(fs::exists(dir / "plan.log"));
}

TEST_F(DistillerTest, EmptyNamesAnswerMinusOne) {
  EXPECT_EQ(distiller.FileToPDF(u"", u"x.pdf", u""), -1);
  EXPECT_EQ(distiller.FileToPDF(u"x.ps", u"", u""), -1);
}

// A sheet whose text all runs upwards stays as it was plotted: no automatic turn.
TEST_F(DistillerTest, PagesKeepTheSizeAndOrientationTheyWerePlottedIn) {
  fs::path plot = write("tall.ps",
                        "%!PS\n"
                        "<< /PageSize [842 595] >> setpagedevice\n"
                        "/Helvetica findfont 18 scalefont setfont\n"
                        "100 100 moveto 90 rotate (running upwards on the sheet) show\n"
                        "showpage\n");
  fs::path pdf = dir / "tall.pdf";
  ASSERT_EQ(convert(plot, pdf), 1);
  EXPECT_EQ(pagesOf(pdf), (std::vector<PageFacts>{{842, 595, 0}}));
}

TEST_F(DistillerTest, FailedConversionsLeaveNoPdfButTheirLog) {
  struct Case {
    const char* what;
    const char* plotContent;  // nullptr: no plot file
    const char* inLog;
  } cases[] = {
      {"PostScript error", "%!PS\n/nosuchoperator load\nshowpage\n", "undefined"},
      {"no plot file", nullptr, "(53)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path plot = dir / "plan.ps";
    fs::remove(plot);
    if (c.plotContent) write("plan.ps", c.plotContent);
    fs::path pdf = dir / "plan.pdf";

    EXPECT_EQ(convert(plot, pdf), 0);
    EXPECT_FALSE(fs::exists(pdf));
    std::string log = readFile(dir / "plan.log");
    EXPECT_NE(log.find(c.inLog), std::string::npos) << log;
    EXPECT_NE(log.find("Conversion failed"), std::string::npos) << log;
    // Nothing of the conversion is left behind: temporary files start with a dot.
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

// One interpreter serves the conversions of a process: what a document leaves behind (a broken
// run, its page size, its definitions, a quit) must not reach the next one.
TEST_F(DistillerTest, EachConversionStartsAfreshWhateverTheLastOneDid) {
  fs::path broken = write("broken.ps", "%!PS\n/nosuchoperator load\nshowpage\n");
  fs::path a3 = write("a3.ps",
                      "%!PS\n<< /PageSize [842 1191] >> setpagedevice\n/showpage { } def\n"
                      "/Helvetica findfont 24 scalefont setfont 72 720 moveto (A3) show\n"
                      "systemdict /showpage get exec\n");
  fs::path quits = write("quits.ps", std::string(kHelveticaPage) + "quit\n");
  // A document that asks for no paper gets the interpreter's first paper every time.
  fs::path plain = write("plain.ps",
                         "%!PS\n/Helvetica findfont 24 scalefont setfont\n"
                         "72 720 moveto (plain) show showpage\n");
  EXPECT_EQ(convert(plain, dir / "first.pdf"), 1);
  std::vector<PageFacts> firstPaper = pagesOf(dir / "first.pdf");
  EXPECT_EQ(convert(broken, dir / "broken.pdf"), 0);
  EXPECT_EQ(convert(a3, dir / "a3.pdf"), 1);
  EXPECT_EQ(pagesOf(dir / "a3.pdf"), (std::vector<PageFacts>{{842, 1191, 0}}));
  EXPECT_EQ(convert(quits, dir / "quits.pdf"), 1);
  EXPECT_EQ(convert(plain, dir / "plain.pdf"), 1);
  EXPECT_EQ(pagesOf(dir / "plain.pdf"), firstPaper);
  EXPECT_NE(runCommand("pdftotext " + quoted(dir / "plain.pdf") + " -").find("plain"),
            std::string::npos);
}

TEST_F(DistillerTest, AFolderThatIsNotThereIsAFailedConversion) {
  fs::path plot = write("plan.ps", kHelveticaPage);
  EXPECT_EQ(convert(plot, dir / "missing" / "plan.pdf"), 0);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Ghostscript reads "%d" in an output name as a page number; a plot name is taken literally.
TEST_F(DistillerTest, PercentSignsInTheNameAreTakenLiterally) {
  fs::path plot = write("plan.ps", kHelveticaPage);
  fs::path pdf = dir / "plan 100%d.pdf";
  ASSERT_EQ(convert(plot, pdf), 1);
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(fs::exists(dir / "plan 100%d.log"));
}

}  // namespace
}  // namespace vel::pdf
