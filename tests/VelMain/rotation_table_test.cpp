// Which way `velora plot` turns each frame onto its paper, read back from the PDFs it makes.
#include "VelMain/commands/plot_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

#include "VelMain/attached_host_fixture.h"
#include "pdf_tools.h"
#include "pdf_words.h"
#include "vel/pdf_classes.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

enum class Shape { Landscape, Portrait };

const char* nameOf(Shape s) {
  return s == Shape::Landscape ? "landscape" : "portrait";
}

// Where a sheet's title block and drawing number land on the page, and which way the number's
// line reads, after the plot turned the drawing clockwise by 0°, 90°, 180° or 270°. Upright, the
// title block is in the lower right corner and its line reads left to right.
struct Shown {
  std::string corner;     // "lower right", ...
  std::string direction;  // "rightwards", ...
  bool operator==(const Shown&) const = default;
};
const Shown kShownAtRotation[] = {
    {"lower right", "rightwards"},
    {"lower left", "downwards"},
    {"upper left", "leftwards"},
    {"upper right", "upwards"},
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << s.corner << ", reading " << s.direction;
}

// The mixed fixture's sheets by drawing number: their shape and their paper's long side in points.
struct Sheet {
  Shape shape;
  double longSide;
};
const std::map<std::string, Sheet> kSheets = {
    {"M-01", {Shape::Landscape, 1191}}, {"M-02", {Shape::Portrait, 1191}},
    {"M-03", {Shape::Portrait, 842}},   {"M-04", {Shape::Landscape, 1191}},
    {"M-05", {Shape::Landscape, 842}},
};

struct Placement {
  std::string number;
  Shown shown;
  double width = 0, height = 0;
};

// The sheet's drawing number, its corner and the way from its label "图号" to it.
std::optional<Placement> placementOf(const fs::path& pdf) {
  ShownPage page = shownPage(pdf, 1);
  std::optional<WordBox> number = page.find("M-0[1-5]"), label = page.find("图号");
  if (!number || !label) return std::nullopt;
  Placement p{number->text, {}, page.width, page.height};
  p.shown.corner = std::string(number->yCentre() > page.height / 2 ? "lower" : "upper") +
                   (number->xCentre() > page.width / 2 ? " right" : " left");
  double dx = number->xCentre() - label->xCentre(), dy = number->yCentre() - label->yCentre();
  if (std::abs(dx) > std::abs(dy))
    p.shown.direction = dx > 0 ? "rightwards" : "leftwards";
  else
    p.shown.direction = dy > 0 ? "downwards" : "upwards";
  return p;
}

class RotationTableTest : public AttachedHostTest {
 protected:
  void SetUp() override {
    AttachedHostTest::SetUp();
    if (HasFatalFailure()) return;
    job.drawings = {std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/mixed_sheets.dxf"};
    job.pdfMode = 0;  // a PDF per frame, its page as plotted
    job.showProgress = false;
    // The shipped printer has only tall papers; the PostScript device has both ways of each.
    job.pdfPrinter = "Velora PostScript";
    std::filesystem::create_directories(dir / "tmp");
    ::setenv("TMP", (dir / "tmp").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TMP");
    AttachedHostTest::TearDown();
  }

  // The shipped A3 and A4 schemes on the PostScript device, their papers tall or wide.
  std::string schemesOn(Shape paper) {
    std::ifstream shipped(std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml");
    std::string xml((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    bool wide = paper == Shape::Landscape;
    xml = std::regex_replace(xml, std::regex("Adobe PDF"), "Velora PostScript");
    xml = std::regex_replace(xml, std::regex("<PaperCanonicalName>A4<"),
                             wide ? "<PaperCanonicalName>ISO_full_bleed_A4_(297.00_x_210.00_MM)<"
                                  : "<PaperCanonicalName>ISO_full_bleed_A4_(210.00_x_297.00_MM)<");
    xml = std::regex_replace(xml, std::regex("<PaperCanonicalName>A3<"),
                             wide ? "<PaperCanonicalName>ISO_full_bleed_A3_(420.00_x_297.00_MM)<"
                                  : "<PaperCanonicalName>ISO_full_bleed_A3_(297.00_x_420.00_MM)<");
    // Scheme fields are read by their position, so the values change places, not the tags.
    if (wide)
      xml = std::regex_replace(
          xml,
          std::regex("<PaperWidth>([^<]*)</PaperWidth>(\\s*)<PaperHeight>([^<]*)</PaperHeight>"),
          "<PaperWidth>$3</PaperWidth>$2<PaperHeight>$1</PaperHeight>");
    return write(std::string(nameOf(paper)) + ".xml", xml);
  }

  struct Case {
    Shape frame, paper;
    bool autoRotate, rotate180;
    int rotation;  // clockwise quarter turns
  };

  // Plots the drawing once for each paper and pair of options the cases name, and checks where
  // each frame's title block lands on its page and which way its drawing number reads.
  void expectTable(const std::vector<Case>& cases) {
    int run = 0;
    for (Shape paper : {Shape::Portrait, Shape::Landscape}) {
      job.schemeFile = schemesOn(paper);
      for (bool autoRotate : {false, true}) {
        for (bool rotate180 : {false, true}) {
          auto matches = [&](const Case& c, Shape frame) {
            return c.frame == frame && c.paper == paper && c.autoRotate == autoRotate &&
                   c.rotate180 == rotate180;
          };
          if (std::none_of(cases.begin(), cases.end(), [&](const Case& c) {
                return matches(c, Shape::Landscape) || matches(c, Shape::Portrait);
              }))
            continue;
          SCOPED_TRACE(std::string(nameOf(paper)) + " paper" +
                       (autoRotate ? ", auto-rotated" : "") + (rotate180 ? ", upside down" : ""));
          job.autoRotate = autoRotate;
          job.rotate180 = rotate180;
          fs::path folder = dir / ("out" + std::to_string(++run));
          job.outputFolder = folder.string();
          ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
          int sheets = 0;
          for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".pdf") continue;
            SCOPED_TRACE(entry.path().filename().string());
            std::optional<Placement> placed = placementOf(entry.path());
            ASSERT_TRUE(placed) << "no drawing number and label on the page";
            ++sheets;
            const Sheet& sheet = kSheets.at(placed->number);
            SCOPED_TRACE(placed->number + ", a " + nameOf(sheet.shape) + " frame");
            // The page is the scheme's paper, as plotted.
            EXPECT_EQ(placed->width > placed->height, paper == Shape::Landscape);
            EXPECT_NEAR(std::max(placed->width, placed->height), sheet.longSide, 1);
            auto c = std::find_if(cases.begin(), cases.end(),
                                  [&](const Case& c) { return matches(c, sheet.shape); });
            ASSERT_NE(c, cases.end()) << "no case for this frame";
            EXPECT_EQ(placed->shown, kShownAtRotation[c->rotation])
                << "expected the plot turned by " << 90 * c->rotation << "°";
          }
          EXPECT_EQ(sheets, 5);
        }
      }
    }
  }

  app::PlotJob job;
  std::ostringstream out, err;
};

// --auto-rotate turns a frame by 90° exactly when its shape and its paper's differ, and
// --rotate180 adds 180° to that; without either a frame keeps the drawing's own rotation (90° in
// this drawing), whatever its shape and paper.
TEST_F(RotationTableTest, EachFrameIsTurnedOntoItsPaperAsTheOptionsSay) {
  expectTable({
      {Shape::Landscape, Shape::Portrait, false, false, 1},
      {Shape::Portrait, Shape::Portrait, false, false, 1},
      {Shape::Landscape, Shape::Landscape, false, false, 1},
      {Shape::Portrait, Shape::Landscape, false, false, 1},
      {Shape::Landscape, Shape::Portrait, true, false, 1},
      {Shape::Portrait, Shape::Portrait, true, false, 0},
      {Shape::Landscape, Shape::Landscape, true, false, 0},
      {Shape::Portrait, Shape::Landscape, true, false, 1},
      {Shape::Landscape, Shape::Portrait, true, true, 3},
      {Shape::Portrait, Shape::Portrait, true, true, 2},
      {Shape::Landscape, Shape::Landscape, true, true, 2},
      {Shape::Portrait, Shape::Landscape, true, true, 3},
  });
}

// --rotate180 alone turns every frame from the drawing's own 90° to 270°, not from the rotation
// the frame before left on the layout (which put every second sheet back at 90°).
TEST_F(RotationTableTest, Rotate180AloneTurnsEveryFrameFromTheDrawingsRotation) {
  expectTable({
      {Shape::Landscape, Shape::Portrait, false, true, 3},
      {Shape::Portrait, Shape::Portrait, false, true, 3},
      {Shape::Landscape, Shape::Landscape, false, true, 3},
      {Shape::Portrait, Shape::Landscape, false, true, 3},
  });
}

}  // namespace
}  // namespace vel::testing
