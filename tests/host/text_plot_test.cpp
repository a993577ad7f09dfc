// Texts as a user gets them: a Chinese title-block label in an SHX style with a big font fits
// its cell in the box the host reports and on the plotted PDF page, and symbols print as glyphs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/drawing/entity_bounds.h"
#include "host/plot/recording_backend.h"
#include "host/plot/render_frontend.h"
#include "host_fixture.h"
#include "pdf_words.h"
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

constexpr double kPtPerMm = 72 / 25.4;

class TextPlot : public ::testing::Test {
 protected:
  void SetUp() override {
    setDesktopWindows(makeInMemoryDesktop());
    registerAutomationClass();
    app = as<AcadApplication>(createObject(u"AutoCAD.Application"));
    folder = vel::testing::makeScratchFolder("veltext");
    doc = app->Documents()->Open(
        fromUtf8((fs::path(VEL_SOURCE_DIR) / "tests/fixtures/dxf/text_styles.dxf").string()));
  }
  void TearDown() override {
    try {
      app->Quit();
    } catch (const Failure&) {
    }
    fs::remove_all(folder);
  }

  std::shared_ptr<AcadEntity> textNamed(const Text& shown) {
    auto ms = doc->ModelSpace();
    for (Long i = 0; i < ms->Count(); ++i)
      if (auto e = ms->Item(i);
          e->ObjectName() == u"AcDbText" && as<AcadText>(e)->TextString() == shown)
        return e;
    ADD_FAILURE() << "no text " << toUtf8(shown);
    return nullptr;
  }

  // The window (90,90)-(200,200) at 1 mm a unit on A4 from its lower left corner: a drawing
  // point (x, y) lands at (x - 90, y - 90) mm on the paper.
  fs::path plotPdf() {
    auto layout = doc->ActiveLayout();
    layout->SetConfigName(u"Velora PDF");
    layout->SetCanonicalMediaName(u"ISO_full_bleed_A4_(210.00_x_297.00_MM)");
    layout->SetStyleSheet(u"monochrome.ctb");
    layout->SetPlotWithPlotStyles(kTrue);
    layout->SetPaperUnits(1);
    layout->SetWindowToPlot({90, 90}, {200, 200});
    layout->SetPlotType(4);
    layout->SetPlotRotation(0);
    layout->SetUseStandardScale(kFalse);
    layout->SetCustomScale(1, 1);
    layout->SetCenterPlot(kFalse);
    fs::path pdf = folder / "text.pdf";
    EXPECT_EQ(doc->Plot()->PlotToFile(fromUtf8(pdf.string())), kTrue);
    return pdf;
  }

  std::shared_ptr<AcadApplication> app;
  std::shared_ptr<AcadDocument> doc;
  fs::path folder;
};

// Five characters of height 5 at width factor 0.7 take 17.5 units of the 22-unit cell from
// x = 100; the label starts at x = 101.
TEST_F(TextPlot, BigFontLabelFitsItsTitleBlockCell) {
  Point3 lo, hi;
  textNamed(u"结构平面图")->GetBoundingBox(lo, hi);
  EXPECT_NEAR(hi[0] - lo[0], 17.5, 0.6) << "n x height x width factor";
  EXPECT_GT(lo[0], 100);
  EXPECT_LT(hi[0], 122) << "inside the cell";
  EXPECT_GT(lo[1], 100);
  EXPECT_LT(hi[1], 108);

  vel::testing::ShownPage page = vel::testing::shownPage(plotPdf(), 1);
  auto word = page.find("结构平面图");
  ASSERT_TRUE(word) << "the label is text on the page";
  EXPECT_NEAR(word->width() / kPtPerMm, 17.5, 0.3);
  EXPECT_GT(word->xMin / kPtPerMm, 100 - 90);
  EXPECT_LT(word->xMax / kPtPerMm, 122 - 90);
  // The reported box is the ink, the word box the advances: they differ by side bearings.
  EXPECT_NEAR(word->xMin / kPtPerMm, lo[0] - 90, 0.6);
  EXPECT_NEAR(word->xMax / kPtPerMm, hi[0] - 90, 0.6);
  auto number = page.find("S-01");
  ASSERT_TRUE(number);
  EXPECT_GT(number->xMin / kPtPerMm, 122 - 90);
}

TEST_F(TextPlot, SymbolsAndMTextCodesPrintAsText) {
  std::string text = runCommand("pdftotext " + quoted(plotPdf()) + " -");
  for (const char* shown :
       {"⌀20", "°", "±0.5", "%", "∅", "钢筋⌀12@200", "说明", "Bar", "wrapped", "column two"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  for (const char* code : {"\\", "pxqc", "%%", "U+", "\\S", "^"})
    EXPECT_EQ(text.find(code), std::string::npos) << code << " in\n" << text;
}

// The frontend draws an MTEXT's stack with its bar in the entity's pen, inside the reported box.
TEST(TextFrontend, StackedFractionDrawsItsPartsAndBar) {
  Drawing d = makeEmptyDrawing();
  BlockPtr ms = modelSpace(d);
  MText m;
  m.text = "1\\S1/2;";
  m.height = 10;
  m.insert = {100, 50, 0};
  EntityPtr e = testing::add(d, ms, m);
  e->color = {1, std::nullopt};
  RecordingBackend out;
  renderEntities(out, d, {e.get()}, RenderSettings{});
  std::vector<std::u32string> texts;
  const RecordedPaint* bar = nullptr;
  for (const RecordedPaint& p : out.painted) {
    if (p.kind == RecordedPaint::Kind::Glyphs) texts.push_back(p.text);
    if (p.kind == RecordedPaint::Kind::Stroke) bar = &p;
  }
  EXPECT_EQ(texts, (std::vector<std::u32string>{U"1", U"1", U"2"}));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->pen.rgb, 0xFF0000u);
  ASSERT_EQ(bar->path.elements().size(), 2u);
  Vec3 from = bar->path.elements()[0].point, to = bar->path.elements()[1].point;
  EXPECT_DOUBLE_EQ(from.y, to.y);
  EXPECT_NEAR(from.y, 50 - 10 + 5, 1e-9) << "at half the height of the first line";
  auto box = entityBounds(d, *e, fontTextMeasurer());
  ASSERT_TRUE(box);
  EXPECT_LE(box->min.x, from.x);
  EXPECT_GE(box->max.x, to.x);
  EXPECT_LT(box->min.y, 50 - 10) << "the denominator hangs below the baseline";
}

}  // namespace
}  // namespace vel::host
