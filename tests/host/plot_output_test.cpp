// Plotting through the host's layout and plot objects with the shipped devices, checked on what
// comes out: page sizes and text read back by poppler, ink positions read back from PNG pixels.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pdf_tools.h"
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {
namespace {

using namespace acad;
using vel::testing::quoted;
using vel::testing::runCommand;
namespace fs = std::filesystem;

std::string headOf(const fs::path& p, std::size_t n) {
  std::ifstream in(p, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<std::size_t>(in.gcount()));
  return s;
}

// The box of every pixel that is not white, in paper millimetres from the lower left corner.
struct Ink {
  bool any = false;
  double left = 0, bottom = 0, right = 0, top = 0;
};

Ink inkOf(const fs::path& png, double dpi) {
  Ink ink;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    ADD_FAILURE() << "not a PNG: " << png;
    cairo_surface_destroy(s);
    return ink;
  }
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    auto row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      if ((row[x] & 0xFFFFFF) == 0xFFFFFF) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  cairo_surface_destroy(s);
  if (x1 < 0) return ink;
  double mmPerPx = 25.4 / dpi;
  ink.any = true;
  ink.left = x0 * mmPerPx, ink.right = (x1 + 1) * mmPerPx;
  ink.top = (h - y0) * mmPerPx, ink.bottom = (h - y1 - 1) * mmPerPx;
  return ink;
}

// The colour (0xRRGGBB) of the pixel at a paper position, millimetres from the lower left corner.
std::uint32_t pixelAt(const fs::path& png, double dpi, double xMm, double yMm) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  int h = cairo_image_surface_get_height(s);
  int x = static_cast<int>(xMm * dpi / 25.4), y = h - 1 - static_cast<int>(yMm * dpi / 25.4);
  auto row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                    y * cairo_image_surface_get_stride(s));
  std::uint32_t v = row[x] & 0xFFFFFF;
  cairo_surface_destroy(s);
  return v;
}

class PlotOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    setDesktopWindows(makeInMemoryDesktop());
    registerAutomationClass();
    app = as<AcadApplication>(createObject(u"AutoCAD.Application"));
    folder = vel::testing::makeScratchFolder("velplot");
  }
  void TearDown() override {
    try {
      app->Quit();
    } catch (const Failure&) {
    }
    fs::remove_all(folder);
  }

  std::shared_ptr<AcadDocument> open(const fs::path& path) {
    return app->Documents()->Open(fromUtf8(path.string()));
  }

  // A drawing of one rectangle (10,10)-(90,40) in colour 1 (red) with a 0.5 mm lineweight, and a
  // line on Defpoints across it, which must never plot.
  std::shared_ptr<AcadDocument> rectangle() {
    fs::path path = folder / "rect.dxf";
    std::ofstream out(path);
    out << "0\nSECTION\n2\nENTITIES\n";
    auto line = [&](double x1, double y1, double x2, double y2, const char* layer) {
      out << "0\nLINE\n8\n"
          << layer << "\n62\n1\n370\n50\n10\n"
          << x1 << "\n20\n"
          << y1 << "\n11\n"
          << x2 << "\n21\n"
          << y2 << "\n";
    };
    line(10, 10, 90, 10, "0");
    line(90, 10, 90, 40, "0");
    line(90, 40, 10, 40, "0");
    line(10, 40, 10, 10, "0");
    line(0, 0, 100, 50, "Defpoints");
    out << "0\nENDSEC\n0\nEOF\n";
    out.close();
    return open(path);
  }

  struct Setup {
    Text device = u"Velora PNG";
    Text paper = u"ISO_full_bleed_A4_(210.00_x_297.00_MM)";
    double window[4] = {0, 0, 100, 50};
    int rotation = 0;
    double scale = 0;  // paper mm per drawing unit; 0 fits
    bool center = false;
    Text styles = u"acad.ctb";
  };

  static void configure(AcadDocument& doc, const Setup& s) {
    auto layout = doc.ActiveLayout();
    layout->SetConfigName(s.device);
    layout->SetCanonicalMediaName(s.paper);
    layout->SetStyleSheet(s.styles);
    layout->SetPlotWithPlotStyles(kTrue);
    layout->SetPlotWithLineweights(kTrue);
    layout->SetPaperUnits(1);
    layout->SetWindowToPlot({s.window[0], s.window[1]}, {s.window[2], s.window[3]});
    layout->SetPlotType(4);
    layout->SetPlotRotation(s.rotation);
    if (s.scale > 0) {
      layout->SetUseStandardScale(kFalse);
      layout->SetCustomScale(s.scale, 1);
    } else {
      layout->SetStandardScale(0);
    }
    layout->SetCenterPlot(s.center ? kTrue : kFalse);
  }

  std::shared_ptr<AcadApplication> app;
  fs::path folder;
};

// The rectangle's ink on A4 portrait at 200 dpi, for the window (0,0)-(100,50), or one reaching
// further right, which leaves the rectangle off centre so that each quarter turn shows its way.
TEST_F(PlotOutput, WindowLandsWhereRotationScaleAndCentringPutIt) {
  struct Case {
    const char* what;
    int rotation;
    double scale;
    bool center;
    double left, bottom, right, top;  // the rectangle's edges on paper, mm
    double windowRight = 100;
  } cases[] = {
      {"1:1 at the lower left", 0, 1, false, 10, 10, 90, 40},
      {"1:2", 0, 0.5, false, 5, 5, 45, 20},
      {"1:1 centred", 0, 1, true, 65, 133.5, 145, 163.5},
      {"fit: 2.1 mm a unit", 0, 0, false, 21, 21, 189, 84},
      {"turned 90°", 1, 1, false, 10, 10, 40, 90},
      {"turned 180°", 2, 1, false, 10, 10, 90, 40},
      {"turned 270°, fitted and centred: 2.97 mm a unit", 3, 0, true, 60.45, 29.7, 149.55, 267.3},
      // Clockwise: the drawing's top faces the paper's right edge, its right edge the bottom.
      {"off centre, turned 90° clockwise", 1, 1, false, 10, 30, 40, 110, 120},
      {"off centre, turned 180°", 2, 1, false, 30, 10, 110, 40, 120},
      {"off centre, turned 270° clockwise", 3, 1, false, 10, 10, 40, 90, 120},
  };
  auto doc = rectangle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Setup s;
    s.rotation = c.rotation;
    s.scale = c.scale;
    s.center = c.center;
    s.window[2] = c.windowRight;
    configure(*doc, s);
    fs::path png = folder / "rect.png";
    ASSERT_EQ(doc->Plot()->PlotToFile(fromUtf8(png.string())), kTrue);
    Ink ink = inkOf(png, 200);
    ASSERT_TRUE(ink.any);
    // A 0.5 mm line reaches a quarter millimetre past its centre line, plus a pixel.
    constexpr double tol = 0.45;
    EXPECT_NEAR(ink.left, c.left - 0.25, tol);
    EXPECT_NEAR(ink.right, c.right + 0.25, tol);
    EXPECT_NEAR(ink.bottom, c.bottom - 0.25, tol);
    EXPECT_NEAR(ink.top, c.top + 0.25, tol);
  }
}

TEST_F(PlotOutput, StyleTableDecidesTheColour) {
  auto doc = rectangle();
  fs::path png = folder / "rect.png";
  Setup s;
  s.scale = 1;
  for (auto [table, colour] : {std::pair{u"acad.ctb", 0xFF0000u}, {u"monochrome.ctb", 0x000000u}}) {
    s.styles = table;
    configure(*doc, s);
    doc->Plot()->PlotToFile(fromUtf8(png.string()));
    EXPECT_EQ(pixelAt(png, 200, 50, 10), colour) << toUtf8(table);
  }
  auto layout = doc->ActiveLayout();
  EXPECT_EQ(layout->StyleSheet(), u"monochrome.ctb");
  EXPECT_THROW(layout->SetStyleSheet(u"missing.ctb"), Failure);
}

// The annotation kinds of all_fields.dxf (leaders, multileaders, a table, a feature control
// frame, an arc dimension) on an A4 PDF: their texts come out as text. The fixture hides every
// entity (60) for the round trip; the copy plotted here shows them.
TEST_F(PlotOutput, AnnotationsPlotWithTheirTexts) {
  std::ifstream in(fs::path(VEL_SOURCE_DIR) / "tests/fixtures/dxf/all_fields.dxf");
  std::string dxf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t at; (at = dxf.find("\n 60\n1\n")) != std::string::npos;) dxf.erase(at, 6);
  fs::path shown = folder / "annotations.dxf";
  std::ofstream(shown, std::ios::binary) << dxf;
  auto doc = open(shown);
  Setup s;
  s.device = u"Velora PDF";
  s.paper = u"ISO_full_bleed_A4_(297.00_x_210.00_MM)";
  s.window[0] = 295, s.window[1] = -105, s.window[2] = 435, s.window[3] = -15;
  s.center = true;
  configure(*doc, s);
  fs::path pdf = folder / "annotations.pdf";
  ASSERT_EQ(doc->Plot()->PlotToFile(fromUtf8(pdf.string())), kTrue);
  std::string text = runCommand("pdftotext " + quoted(pdf) + " -");
  for (const char* shownText : {"MLeader", "A1", "0.05"})
    EXPECT_NE(text.find(shownText), std::string::npos) << shownText << " in " << text;
}

TEST_F(PlotOutput, SampleFrameBecomesAPdfPageWithItsTitles) {
  auto doc = open(fs::path(VEL_SOURCE_DIR) / "examples/frames_r2018_utf8.dxf");
  Setup s;
  s.device = u"Velora PDF";
  s.window[0] = 0, s.window[1] = 0, s.window[2] = 210, s.window[3] = 297;
  s.center = true;
  configure(*doc, s);
  fs::path pdf = folder / "S-01.pdf";
  doc->Plot()->SetNumberOfCopies(2);
  ASSERT_EQ(doc->Plot()->PlotToFile(fromUtf8(pdf.string())), kTrue);

  std::string info = runCommand("pdfinfo " + quoted(pdf));
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  std::string text = runCommand("pdftotext -f 1 -l 1 " + quoted(pdf) + " -");
  EXPECT_NE(text.find("结构平面图"), std::string::npos) << text;
  EXPECT_NE(text.find("S-01"), std::string::npos) << text;
  // The next frame on the right is outside the window.
  EXPECT_EQ(text.find("建筑立面图"), std::string::npos) << text;
  EXPECT_EQ(runCommand("qpdf --check " + quoted(pdf) + " >/dev/null 2>&1; echo $?"), "0\n");
}

// A PDF printer printing to a file writes PostScript; Ghostscript turns it into a PDF whose text
// is still text, Chinese and Latin, in fonts that keep their glyphs as vectors.
TEST_F(PlotOutput, PdfPrinterPlotFileIsPostScriptThatDistilsWithItsText) {
  auto doc = open(fs::path(VEL_SOURCE_DIR) / "examples/frames_r2018_utf8.dxf");
  Setup s;
  s.device = u"Adobe PDF";
  s.paper = u"A4";
  s.window[0] = 0, s.window[1] = 0, s.window[2] = 210, s.window[3] = 297;
  configure(*doc, s);
  fs::path plt = folder / "Plan-001.plt";
  ASSERT_EQ(doc->Plot()->PlotToFile(fromUtf8(plt.string())), kTrue);
  EXPECT_EQ(headOf(plt, 4), "%!PS");
  // The page is asked for at the paper's exact size, not rounded up to whole points.
  std::string postscript = headOf(plt, 1 << 20);
  EXPECT_NE(postscript.find("\n595.2000 841.9800 cairo_set_page_size\n"), std::string::npos);
  EXPECT_EQ(postscript.find("\n596 842 cairo_set_page_size"), std::string::npos);

  fs::path pdf = folder / "Plan-001.pdf";
  runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=" + quoted(pdf) + " " +
             quoted(plt) + " 2>&1");
  std::string text = runCommand("pdftotext " + quoted(pdf) + " -");
  EXPECT_NE(text.find("结构平面图"), std::string::npos) << text;
  EXPECT_NE(text.find("S-01"), std::string::npos) << text;
  std::string fonts = runCommand("pdffonts " + quoted(pdf));
  EXPECT_EQ(fonts.find("Type 3"), std::string::npos) << fonts;
}

// The share of pixels that are not white in a box of the paper (millimetres from the lower left).
double inkShare(const fs::path& png, double dpi, double x0, double y0, double x1, double y1) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  int h = cairo_image_surface_get_height(s), stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  auto px = [&](double mm) { return static_cast<int>(mm * dpi / 25.4); };
  int ink = 0, all = 0;
  for (int y = px(y0); y < px(y1); ++y) {
    auto row = reinterpret_cast<const std::uint32_t*>(data + (h - 1 - y) * stride);
    for (int x = px(x0); x < px(x1); ++x, ++all) ink += (row[x] & 0xFFFFFF) != 0xFFFFFF;
  }
  cairo_surface_destroy(s);
  return all ? static_cast<double>(ink) / all : 0;
}

// hatch_patterns.dxf at 1:2 as a PDF, rendered back by poppler: each hatch shows its own pattern,
// its islands as its style says, and the gradient its two colours.
TEST_F(PlotOutput, HatchesPrintTheirOwnPatternsInAPdf) {
  auto doc = open(fs::path(VEL_SOURCE_DIR) / "tests/fixtures/dxf/hatch_patterns.dxf");
  Setup s;
  s.device = u"Velora PDF";
  s.window[0] = 0, s.window[1] = 0, s.window[2] = 300, s.window[3] = 180;
  s.scale = 0.5;
  configure(*doc, s);
  fs::path pdf = folder / "hatches.pdf";
  ASSERT_EQ(doc->Plot()->PlotToFile(fromUtf8(pdf.string())), kTrue);
  runCommand("pdftoppm -png -r 150 -singlefile " + quoted(pdf) + " " + quoted(folder / "hatches"));
  fs::path png = folder / "hatches.png";
  ASSERT_TRUE(fs::exists(png));
  constexpr double dpi = 150;
  // Paper millimetres are half the drawing's units.
  auto share = [&](double x0, double y0, double x1, double y1) {
    return inkShare(png, dpi, x0 / 2, y0 / 2, x1 / 2, y1 / 2);
  };
  // ANSI31 at scale 3: lines 4.76 mm apart on paper, neither blank nor solid.
  double hatched = share(5, 5, 25, 25);
  EXPECT_GT(hatched, 0.02);
  EXPECT_LT(hatched, 0.5);
  // Normal style: the first island is empty, the one inside it hatched again.
  EXPECT_EQ(share(32, 32, 43, 68), 0);
  EXPECT_GT(share(46, 46, 54, 54), 0.02);
  // Outer style: both islands are empty.
  EXPECT_EQ(share(152, 32, 163, 68), 0);
  EXPECT_EQ(share(166, 46, 174, 54), 0);
  EXPECT_GT(share(125, 5, 145, 25), 0.02);
  // The gradient runs from red on the left to blue on the right.
  std::uint32_t left = pixelAt(png, dpi, 142 / 2.0, 145 / 2.0);
  std::uint32_t right = pixelAt(png, dpi, 218 / 2.0, 145 / 2.0);
  EXPECT_GT(left >> 16, (left & 0xFF) + 100) << std::hex << left;
  EXPECT_GT(right & 0xFF, (right >> 16) + 100) << std::hex << right;
}

// An attribute far too high for any sheet (real drawings carry such) lies in the window of the
// frame beside its own: that frame's sheet is still made, on every kind of device, without the
// attribute, and the drawing tells it once, by its handle, however often it is left out.
TEST_F(PlotOutput, AnEntityThatCannotBeDrawnIsLeftOutOfTheSheetAndTold) {
  auto doc = open(fs::path(VEL_SOURCE_DIR) / "tests/fixtures/dxf/oversized_attribute.dxf");
  Text big, frame;
  auto space = doc->ModelSpace();
  for (Long i = 0; i < space->Count(); ++i)
    if (auto ref = std::dynamic_pointer_cast<AcadBlockReference>(space->Item(i)))
      for (const auto& a : ref->GetAttributes())
        if (a->TagString() == u"BIG") big = a->Handle(), frame = ref->Handle();
  ASSERT_FALSE(big.empty());
  struct Case {
    const char* what;
    Text device, paper;
    const char* file;
  } cases[] = {
      {"PDF", u"Velora PDF", u"ISO_full_bleed_A3_(420.00_x_297.00_MM)", "right.pdf"},
      {"PNG", u"Velora PNG", u"ISO_full_bleed_A3_(420.00_x_297.00_MM)", "right.png"},
      {"the PDF printer's PostScript", u"Adobe PDF", u"A3", "right.plt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Setup s;
    s.device = c.device;
    s.paper = c.paper;
    s.window[0] = 520, s.window[1] = 0, s.window[2] = 940, s.window[3] = 297;
    configure(*doc, s);
    fs::path out = folder / c.file;
    ASSERT_EQ(doc->Plot()->PlotToFile(fromUtf8(out.string())), kTrue);
    if (out.extension() == ".png") {
      // The frame's border from edge to edge: the sheet is all there.
      Ink ink = inkOf(out, 200);
      EXPECT_LT(ink.left, 5);
      EXPECT_GT(ink.right, 415);
      continue;
    }
    fs::path pdf = out;
    if (out.extension() == ".plt") {
      pdf = folder / "right-distilled.pdf";
      runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=" + quoted(pdf) +
                 " " + quoted(out) + " 2>&1");
    }
    std::string text = runCommand("pdftotext " + quoted(pdf) + " -");
    EXPECT_NE(text.find("RIGHT SHEET"), std::string::npos) << text;
    EXPECT_NE(text.find("S-02"), std::string::npos) << text;
  }
  std::vector<Text> warnings = drawingWarnings(doc);
  ASSERT_EQ(warnings.size(), 1u);
  std::string told = toUtf8(warnings[0]);
  EXPECT_NE(told.find("句柄为 " + toUtf8(big) + " 的 ATTRIB"), std::string::npos) << told;
  EXPECT_NE(told.find("句柄为 " + toUtf8(frame) + " 的图元"), std::string::npos) << told;
  EXPECT_NE(told.find("超出字体能绘制的大小"), std::string::npos) << told;
}

TEST_F(PlotOutput, FailuresNameWhatIsWrongAndLeaveNoFile) {
  auto doc = rectangle();
  Setup s;
  configure(*doc, s);
  auto layout = doc->ActiveLayout();
  // A window without area cannot be fitted.
  layout->SetWindowToPlot({5, 5}, {5, 60});
  fs::path png = folder / "none.png";
  EXPECT_THROW(doc->Plot()->PlotToFile(fromUtf8(png.string())), Failure);
  EXPECT_FALSE(fs::exists(png));
  // A folder that does not exist.
  layout->SetWindowToPlot({0, 0}, {100, 50});
  fs::path nowhere = folder / "missing" / "x.png";
  EXPECT_THROW(doc->Plot()->PlotToFile(fromUtf8(nowhere.string())), Failure);
  EXPECT_TRUE(fs::is_empty(folder) || !fs::exists(folder / "missing"));
}

}  // namespace
}  // namespace vel::host
