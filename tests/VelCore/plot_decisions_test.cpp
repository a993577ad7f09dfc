// The batch plot's per-frame decisions read back from what it wrote: how many copies a frame gets,
// fit against the custom scale 1 : s, and the route each frame's own device takes.
#include <cstdlib>
#include <sstream>

#include "kernel_fixture.h"
#include "pdf_tools.h"
#include "vel/pdf_classes.h"
#include "vel/platform/clock.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;
using core::AppRef;
using core::DocRef;
using core::PictureBoxRef;

const Text kA4Portrait = u"ISO_full_bleed_A4_(210.00_x_297.00_MM)";
const Text kA4Landscape = u"ISO_full_bleed_A4_(297.00_x_210.00_MM)";

std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Blocks A4a (a 210 x 297 rectangle) and A3a (420 x 297), one reference of each given block side
// by side, and in each frame a text MID<k> at its centre and CORNER<k> near its lower left corner,
// all 10 units high.
std::string framesDxf(const std::vector<std::string>& blocks) {
  std::string d = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";
  d += "0\nSECTION\n2\nBLOCKS\n";
  auto line = [&](double x1, double y1, double x2, double y2) {
    d += "0\nLINE\n8\n0\n10\n" + number(x1) + "\n20\n" + number(y1) + "\n11\n" + number(x2) +
         "\n21\n" + number(y2) + "\n";
  };
  for (auto [name, w] : {std::pair{"A4a", 210.0}, {"A3a", 420.0}}) {
    d += std::string("0\nBLOCK\n8\n0\n2\n") + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n";
    line(0, 0, w, 0);
    line(w, 0, w, 297);
    line(w, 297, 0, 297);
    line(0, 297, 0, 0);
    d += "0\nENDBLK\n8\n0\n";
  }
  d += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  double x = 0;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    double w = blocks[k] == "A3a" ? 420 : 210;
    d += "0\nINSERT\n8\n0\n2\n" + blocks[k] + "\n10\n" + number(x) + "\n20\n0\n";
    auto text = [&](double tx, double ty, const std::string& content) {
      d += "0\nTEXT\n8\n0\n10\n" + number(tx) + "\n20\n" + number(ty) + "\n40\n10\n1\n" + content +
           "\n";
    };
    text(x + w / 2 - 15, 148.5, "MID" + std::to_string(k + 1));
    text(x + 20, 20, "CORNER" + std::to_string(k + 1));
    x += w + 50;
  }
  return d + "0\nENDSEC\n0\nEOF\n";
}

PlotScheme scheme(const char16_t* blocks, const char16_t* device, const Text& paper, double width,
                  double height) {
  PlotScheme s;
  s.ProjectName = blocks;
  s.BlockName = blocks;
  s.PrinterName = device;
  s.PaperCanonicalName = paper;
  s.PaperLocaleName = paper;
  s.PrintStyle = u"acad.ctb";
  s.IsUse = kTrue;
  s.IsCovered = kTrue;
  s.PaperWidth = width;
  s.PaperHeight = height;
  s.NumberOfCopies = 1;
  return s;
}

// The height pdftotext gives a word's box on the first page, in points; 0 when it is not there.
double wordHeight(const fs::path& pdf, const std::string& word) {
  std::string html = runCommand("pdftotext -bbox -f 1 -l 1 " + quoted(pdf) + " - 2>/dev/null");
  std::size_t at = html.find(">" + word + "</word>");
  if (at == std::string::npos) return 0;
  std::size_t start = html.rfind("<word", at);
  auto attribute = [&](const std::string& name) {
    std::size_t p = html.find(name + "=\"", start);
    return std::atof(html.c_str() + p + name.size() + 2);
  };
  return attribute("yMax") - attribute("yMin");
}

std::string pageSize(const fs::path& pdf) {
  std::string info = runCommand("pdfinfo " + quoted(pdf) + " 2>/dev/null");
  std::size_t at = info.find("Page size:");
  return at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
}

class PlotDecisionsTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    pdf::registerPdfClasses();
    out = dir / "out";
    fs::create_directories(out);
    fs::create_directories(dir / "tmp");
    ::setenv("TMP", (dir / "tmp").c_str(), 1);
    if (const char* home = std::getenv("HOME")) savedHome = home;
    ::setenv("HOME", dir.c_str(), 1);  // devices write below it
    options.ArrangeText = "0;0;1";
    options.OutputFolder = out.string() + "/";
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
    doc->Close(kFalse);
  }
  void TearDown() override {
    ::unsetenv("TMP");
    ::setenv("HOME", savedHome.c_str(), 1);
    KernelTest::TearDown();
  }

  VBool plot(const std::vector<std::string>& blocks, const std::string& pdfPrinter = "Adobe PDF") {
    EXPECT_EQ(OpenAcadDoc(app, doc, write("frames.dxf", framesDxf(blocks))), kTrue);
    PictureBoxRef none;
    Variant noLabel;
    return BatchPlot(app, schemes, options, pdfPrinter, none, noLabel, none, noLabel, noLabel, 0, 1,
                     Variant(nowAsDate()));
  }

  fs::path deviceOutput(const std::string& name) { return dir / "Velora" / name; }

  AppRef app;
  DocRef doc;
  VArray<PlotScheme> schemes;
  PlotOptions options;
  fs::path out;
  std::string savedHome;
};

TEST_F(PlotDecisionsTest, ADeviceGetsTheSchemesCopiesAPlotFileAndThePdfPrinterOne) {
  schemes = VArray<PlotScheme>(0, {scheme(u"A4a", u"Velora PDF", kA4Portrait, 210, 297)});
  schemes[0].NumberOfCopies = 3;
  ASSERT_EQ(plot({"A4a"}), kTrue);
  EXPECT_EQ(pageCount(deviceOutput("frames-Model.pdf")), 3);

  options.ToFile = 1;
  ASSERT_EQ(plot({"A4a"}), kTrue);
  EXPECT_EQ(pageCount(out / "frames-001.plt"), 1);  // this device's plot file is a PDF

  options.ToFile = 0;
  schemes[0].PrinterName = u"Adobe PDF";
  schemes[0].PaperCanonicalName = u"A4";
  ASSERT_EQ(plot({"A4a"}), kTrue);
  EXPECT_EQ(pageCount(out / "frames-001.pdf"), 1);
  EXPECT_TRUE(boxes->shown().empty());
}

// An A3-shaped frame on A4 paper: fitted it shrinks onto the sheet; at its custom scale 1 : 1 (an
// A3-shaped frame takes the scale of an A3 sheet, whatever the paper) it keeps its size and its
// corners fall off the sheet.
TEST_F(PlotDecisionsTest, FitShrinksTheFrameOntoThePaperACustomScaleKeepsItsSize) {
  schemes = VArray<PlotScheme>(0, {scheme(u"A3a", u"Velora PDF", kA4Landscape, 297, 210)});
  options.ToFile = 1;
  ASSERT_EQ(plot({"A3a"}), kTrue);
  fs::path fitted = out / "fitted.pdf";
  fs::rename(out / "frames-001.plt", fitted);

  schemes[0].IsCovered = kFalse;
  EXPECT_EQ(GetDwgScale(297, 210, 420, 297, kFalse), 1.0);
  ASSERT_EQ(plot({"A3a"}), kTrue);
  fs::path scaled = out / "frames-001.plt";

  for (const fs::path& pdf : {fitted, scaled})
    EXPECT_EQ(pageSize(pdf), "Page size:       841.89 x 595.276 pts (A4)") << pdf;
  double fittedHeight = wordHeight(fitted, "MID1"), scaledHeight = wordHeight(scaled, "MID1");
  ASSERT_GT(fittedHeight, 0);
  // Fitting 420 x 297 into 297 x 210 scales by 297 / 420.
  EXPECT_NEAR(scaledHeight / fittedHeight, 420.0 / 297.0, 0.03);
  EXPECT_GT(wordHeight(fitted, "CORNER1"), 0);
  EXPECT_EQ(wordHeight(scaled, "CORNER1"), 0);
}

// Each frame goes the way its own scheme's device says: to the PDF printer's route or to the
// device itself, in either order.
TEST_F(PlotDecisionsTest, EachFrameTakesTheRouteOfItsOwnDevice) {
  schemes = VArray<PlotScheme>(0, {scheme(u"A4a", u"Adobe PDF", u"A4", 210, 297),
                                   scheme(u"A3a", u"Velora PDF", kA4Landscape, 297, 210)});
  ASSERT_EQ(plot({"A4a", "A3a"}), kTrue);
  EXPECT_NE(pageText(out / "frames-001.pdf", 1).find("MID1"), std::string::npos);
  EXPECT_FALSE(fs::exists(out / "frames-002.pdf"));
  EXPECT_NE(pageText(deviceOutput("frames-Model.pdf"), 1).find("MID2"), std::string::npos);

  fs::remove_all(out);
  fs::create_directories(out);
  fs::remove_all(dir / "Velora");
  ASSERT_EQ(plot({"A3a", "A4a"}), kTrue);
  EXPECT_NE(pageText(deviceOutput("frames-Model.pdf"), 1).find("MID1"), std::string::npos);
  // The second frame's PDF, the only output in the folder; its name is not what is decided here.
  std::vector<fs::path> made(fs::directory_iterator(out), fs::directory_iterator{});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0].string().ends_with("-002.pdf")) << made[0];
  EXPECT_NE(pageText(made[0], 1).find("MID2"), std::string::npos);
  EXPECT_TRUE(boxes->shown().empty());
}

// An empty PDF printer name is part of every device's name: a PostScript device's frames take the
// PDF route, one copy each, where a named PDF printer leaves them to the device with their copies.
TEST_F(PlotDecisionsTest, AnEmptyPrinterNameSendsEveryDeviceTheWayOfThePdfPrinter) {
  schemes = VArray<PlotScheme>(0, {scheme(u"A4a", u"Velora PostScript", kA4Portrait, 210, 297)});
  schemes[0].NumberOfCopies = 3;
  ASSERT_EQ(plot({"A4a", "A4a"}, ""), kTrue);
  EXPECT_EQ(pageCount(out / "frames-001.pdf"), 1);
  EXPECT_NE(pageText(out / "frames-002.pdf", 1).find("MID2"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "Velora"));

  fs::remove_all(out);
  fs::create_directories(out);
  ASSERT_EQ(plot({"A4a"}, "Adobe PDF"), kTrue);
  EXPECT_TRUE(fs::is_empty(out));
  std::string postscript = runCommand("cat " + quoted(deviceOutput("frames-Model.ps")));
  int pages = 0;
  for (std::size_t at = 0; (at = postscript.find("\n%%Page:", at)) != std::string::npos; ++at)
    ++pages;
  EXPECT_EQ(pages, 3);
}

}  // namespace
}  // namespace vel::testing
