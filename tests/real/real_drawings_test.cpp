// Drawings made by other programs (tests/fixtures/real, sources in tests/fixtures/README.md):
// each opens, saves back without losing a tag, and plots whole to a PDF page with ink on it;
// no entity of a kind the host draws is left a zombie.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "extents_plot.h"
#include "host/dxf/dxf_writer.h"
#include "pdf_tools.h"
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/velhost.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> realDrawings() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(VEL_SOURCE_DIR) / "tests/fixtures/real"))
    if (e.path().extension() == ".dxf") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

fs::path fixture(const std::string& name) {
  return fs::path(VEL_SOURCE_DIR) / "tests/fixtures/real" / name;
}

// Kinds no plot can show without a modeller or an image loader: these stay zombies.
const std::set<std::string> kUndrawable = {
    "3DSOLID", "REGION",      "BODY",  "SURFACE",           "MESH",
    "IMAGE",   "PDFUNDERLAY", "SHAPE", "ACAD_PROXY_ENTITY", "OLE2FRAME"};

class RealDrawing : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    setDesktopWindows(makeInMemoryDesktop());
    host::registerAutomationClass();
  }
};

// Saved without a change, the drawing reads back with every entity's tags as they were.
TEST_P(RealDrawing, SavesWithoutLoss) {
  host::Drawing before = dxf::readDxfFile(fixture(GetParam()).string());
  host::Drawing after = dxf::readDxf(dxf::writeDxf(before), GetParam());
  ASSERT_EQ(before.blocks.size(), after.blocks.size());
  for (size_t b = 0; b < before.blocks.size(); ++b) {
    const auto& x = before.blocks[b]->entities;
    const auto& y = after.blocks[b]->entities;
    ASSERT_EQ(x.size(), y.size()) << before.blocks[b]->name;
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_EQ(x[i]->type, y[i]->type);
      EXPECT_EQ(x[i]->preserved, y[i]->preserved) << x[i]->type << " handle " << x[i]->handle;
    }
  }
}

TEST_P(RealDrawing, PlotsWholeWithInk) {
  ScratchFolder tmp("vel-real");
  auto app = acad::as<acad::AcadApplication>(createObject(u"AutoCAD.Application"));
  fs::path pdf = tmp.path() / "sheet.pdf";
  ExtentsPlot plot = plotExtents(app, fixture(GetParam()), pdf);
  app->Quit();
  ASSERT_TRUE(plot.hasExtents);
  ASSERT_EQ(pageCount(pdf), 1);
  // Ink: the page's content stream draws something.
  EXPECT_GT(fs::file_size(pdf), 1500u);
  for (const auto& [type, count] : plot.zombies)
    EXPECT_TRUE(kUndrawable.count(type)) << count << " " << type << " not drawn";
}

// A jogged radius dimension (written by the commercial host in uncommon.dxf): the host names it,
// and a move carries every point it keeps, its own subclass's included; every other tag stays.
TEST(RealJoggedRadius, MovesWithAllItsPoints) {
  setDesktopWindows(makeInMemoryDesktop());
  host::registerAutomationClass();
  ScratchFolder tmp("vel-real-jog");
  auto app = acad::as<acad::AcadApplication>(createObject(u"AutoCAD.Application"));
  fs::path source = fixture("uncommon.dxf");
  auto doc = app->Documents()->Open(fromUtf8(source.string()));
  auto space = doc->ModelSpace();
  Text moved;
  for (Long i = 0; i < space->Count() && moved.empty(); ++i) {
    auto e = space->Item(i);
    if (e->ObjectName() != u"AcDbRadialDimensionLarge") continue;
    e->Move({0, 0, 0}, {10, -5, 0});
    moved = e->Handle();
  }
  ASSERT_FALSE(moved.empty());
  fs::path saved = tmp.path() / "moved.dxf";
  doc->SaveAs(fromUtf8(saved.string()));
  app->Quit();
  host::Drawing before = dxf::readDxfFile(source.string());
  host::Drawing after = dxf::readDxfFile(saved.string());
  const auto& x = host::modelSpace(before)->entities;
  const auto& y = host::modelSpace(after)->entities;
  ASSERT_EQ(x.size(), y.size());
  for (size_t i = 0; i < x.size(); ++i) {
    if (fromUtf8(host::formatHandle(x[i]->handle)) != moved) {
      EXPECT_EQ(x[i]->preserved, y[i]->preserved) << x[i]->type;
      continue;
    }
    const host::Tags was = x[i]->preserved.tags(), is = y[i]->preserved.tags();
    ASSERT_EQ(was.size(), is.size());
    std::set<int> shifted;
    for (size_t k = 0; k < was.size(); ++k) {
      const auto& a = was[k];
      const auto& b = is[k];
      ASSERT_EQ(a.code, b.code);
      if (a.value == b.value) continue;
      double delta = std::stod(b.value) - std::stod(a.value);
      EXPECT_NEAR(delta, a.code / 10 == 2 ? -5 : 10, 1e-9) << a.code;
      shifted.insert(a.code);
    }
    EXPECT_EQ(shifted, (std::set<int>{10, 20, 11, 21, 13, 23, 14, 24, 15, 25}));
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealDrawing, ::testing::ValuesIn(realDrawings()),
                         [](const auto& info) {
                           std::string n = fs::path(info.param).stem().string();
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
}  // namespace vel::testing
