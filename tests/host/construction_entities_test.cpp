// Masks, multilines, construction lines, 3D faces and meshes (constructions.dxf, written by
// make_constructions.py) through the real host: the class names and boxes it reports, what the
// plot paints for them, and the entities no plot can draw, reported once per drawing.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/drawing/model_index.h"
#include "host/dxf/dxf_reader.h"
#include "host/plot/recording_backend.h"
#include "host/plot/render_frontend.h"
#include "pdf_tools.h"
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {
namespace {

using namespace acad;
namespace fs = std::filesystem;
using Kind = RecordedPaint::Kind;

const std::string kDrawing = std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/constructions.dxf";
constexpr double kTol = 1e-9;

// ---- the host's objects -------------------------------------------------------------------

class ConstructionObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    setDesktopWindows(makeInMemoryDesktop());
    registerAutomationClass();
    app = as<AcadApplication>(createObject(u"AutoCAD.Application"));
    doc = app->Documents()->Open(fromUtf8(kDrawing));
  }
  void TearDown() override {
    try {
      app->Quit();
    } catch (const Failure&) {
    }
  }
  // The first model-space object on `layer`.
  EntityRef onLayer(const Text& layer) {
    auto ms = doc->ModelSpace();
    for (Long i = 0; i < ms->Count(); ++i)
      if (ms->Item(i)->Layer() == layer) return ms->Item(i);
    ADD_FAILURE() << toUtf8(layer);
    return nullptr;
  }

  std::shared_ptr<AcadApplication> app;
  std::shared_ptr<AcadDocument> doc;
};

struct Expected {
  const char16_t* layer;
  const char16_t* className;
  Point3 lo, hi;
};

TEST_F(ConstructionObjects, ReportTheirClassAndTheBoxOfWhatTheyShow) {
  constexpr double kFar = 1e20;
  const Expected cases[] = {
      {u"MASK", u"AcDbWipeout", {10, 0, 0}, {20, 10, 0}},
      // Elements at +1 and -1 along the miters; the corner's miter is sqrt(2) long.
      {u"MLINE", u"AcDbMline", {0, 49, 0}, {21, 70, 0}},
      {u"XLINE", u"AcDbXline", {-kFar, -kFar, 0}, {kFar, kFar, 0}},
      {u"RAY", u"AcDbRay", {100, 100, 0}, {kFar, kFar, 0}},
      {u"FACE", u"AcDbFace", {0, 120, 0}, {10, 130, 0}},
      // The face records' points (at the origin) are no part of it.
      {u"POLYFACE", u"AcDbPolyFaceMesh", {40, 120, 0}, {55, 130, 0}},
      {u"POLYMESH", u"AcDbPolygonMesh", {60, 120, 0}, {72, 126, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.layer));
    EntityRef e = onLayer(c.layer);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ObjectName(), c.className);
    Point3 lo, hi;
    e->GetBoundingBox(lo, hi);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], c.lo[k], 1e-9 * (1 + std::abs(c.lo[k]))) << k;
      EXPECT_NEAR(hi[k], c.hi[k], 1e-9 * (1 + std::abs(c.hi[k]))) << k;
    }
  }
}

TEST_F(ConstructionObjects, UnknownKindsStayZombiesAndAreReportedOnce) {
  auto ms = doc->ModelSpace();
  int zombies = 0;
  for (Long i = 0; i < ms->Count(); ++i)
    zombies += ms->Item(i)->ObjectName() == u"AcDbZombieEntity";
  EXPECT_EQ(zombies, 3);
  // The BODY in the inserted block counts, the one in the block nobody inserts does not.
  std::vector<Text> warnings = drawingWarnings(doc);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], u"4 entities not drawn (2 3DSOLID, 1 BODY, 1 REGION)");
}

// Whether any pixel within one of a paper position (millimetres from the lower left corner) has
// ink: a thin line covers one pixel or its neighbour as rounding goes.
bool inkNear(const fs::path& png, double dpi, double xMm, double yMm) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    ADD_FAILURE() << "not a PNG: " << png;
    cairo_surface_destroy(s);
    return false;
  }
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int x0 = static_cast<int>(xMm * dpi / 25.4), y0 = h - 1 - static_cast<int>(yMm * dpi / 25.4);
  bool ink = false;
  for (int y = std::max(y0 - 1, 0); y <= std::min(y0 + 1, h - 1); ++y) {
    auto row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                      y * cairo_image_surface_get_stride(s));
    for (int x = std::max(x0 - 1, 0); x <= std::min(x0 + 1, w - 1); ++x)
      ink |= (row[x] & 0xFFFFFF) != 0xFFFFFF;
  }
  cairo_surface_destroy(s);
  return ink;
}

// The sheet a user gets: a PDF, rendered back by poppler.
TEST_F(ConstructionObjects, PdfShowsTheMaskOverTheLineAndTheClippedConstructionLines) {
  fs::path folder = vel::testing::makeScratchFolder("velconstr");
  auto layout = doc->ActiveLayout();
  layout->SetConfigName(u"Velora PDF");
  layout->SetCanonicalMediaName(u"ISO_full_bleed_A4_(210.00_x_297.00_MM)");
  layout->SetPaperUnits(1);
  layout->SetWindowToPlot({0, 0}, {200, 200});
  layout->SetPlotType(4);
  layout->SetUseStandardScale(kFalse);
  layout->SetCustomScale(1, 1);
  layout->SetCenterPlot(kFalse);
  layout->SetPlotRotation(0);
  fs::path pdf = folder / "constructions.pdf";
  ASSERT_EQ(doc->Plot()->PlotToFile(fromUtf8(pdf.string())), kTrue);
  constexpr double dpi = 100;
  vel::testing::runCommand("pdftoppm -png -singlefile -r 100 " + vel::testing::quoted(pdf) + " " +
                           vel::testing::quoted(folder / "page"));
  fs::path png = folder / "page.png";
  EXPECT_TRUE(inkNear(png, dpi, 2, 5));    // the line left of the mask
  EXPECT_FALSE(inkNear(png, dpi, 15, 5));  // under the mask
  EXPECT_TRUE(inkNear(png, dpi, 25, 5));   // right of it
  EXPECT_TRUE(inkNear(png, dpi, 10, 8));   // the mask's frame
  EXPECT_TRUE(inkNear(png, dpi, 50, 50));  // the construction line through (100, 100)
  EXPECT_TRUE(inkNear(png, dpi, 150, 150));
  EXPECT_FALSE(inkNear(png, dpi, 205, 205));  // outside the window
  fs::remove_all(folder);
}

TEST(ConstructionExtents, LeaveInfiniteLinesOut) {
  Drawing d = dxf::readDxfFile(kDrawing);
  Box3 extents = buildModelIndex(d, 0).extents;
  ASSERT_TRUE(extents.valid());
  EXPECT_NEAR(extents.min.x, 0, kTol);
  EXPECT_NEAR(extents.min.y, 0, kTol);
  EXPECT_NEAR(extents.max.x, 72, kTol);
  EXPECT_NEAR(extents.max.y, 130, kTol);
}

// ---- what the plot paints -----------------------------------------------------------------

struct Seg {
  Vec3 a, b;
};
bool near(const Vec3& p, double x, double y) {
  return std::abs(p.x - x) < 1e-6 && std::abs(p.y - y) < 1e-6;
}
bool joins(const Seg& s, double x0, double y0, double x1, double y1) {
  return (near(s.a, x0, y0) && near(s.b, x1, y1)) || (near(s.a, x1, y1) && near(s.b, x0, y0));
}

// The straight pieces of the strokes painted, in order.
std::vector<Seg> strokedSegments(const RecordingBackend& out) {
  std::vector<Seg> segs;
  for (const auto& p : out.painted) {
    if (p.kind != Kind::Stroke) continue;
    Vec3 start, at;
    for (const auto& e : p.path.elements()) {
      if (e.verb == PaperPath::Verb::MoveTo) start = at = e.point;
      if (e.verb == PaperPath::Verb::LineTo) segs.push_back({at, e.point}), at = e.point;
      if (e.verb == PaperPath::Verb::Close) segs.push_back({at, start}), at = start;
    }
  }
  return segs;
}

// The drawing plotted at one paper millimetre per unit inside the window (0,0)-(200,200).
struct Plot {
  Drawing d = dxf::readDxfFile(kDrawing);
  RenderSettings settings;
  Plot() {
    settings.clipOnPaper.add({0, 0, 0});
    settings.clipOnPaper.add({200, 200, 0});
  }
  RecordingBackend of(std::initializer_list<const char*> layers) const {
    std::vector<const Entity*> chosen;
    for (const char* layer : layers)
      for (const auto& e : modelSpace(d)->entities)
        if (e->layer == layer) chosen.push_back(e.get());
    RecordingBackend out;
    renderEntities(out, d, chosen, settings);
    return out;
  }
};

TEST(ConstructionPlot, WipeoutHidesWhatWasDrawnBeforeItInThePapersColour) {
  Plot plot;
  RecordingBackend out = plot.of({"UNDER", "MASK"});
  ASSERT_EQ(out.painted.size(), 3u);
  EXPECT_EQ(out.painted[0].kind, Kind::Stroke);  // the line
  const RecordedPaint& mask = out.painted[1];
  EXPECT_EQ(mask.kind, Kind::Fill);
  EXPECT_EQ(mask.pen.rgb, 0xFFFFFFu);
  Box3 masked;
  for (const auto& e : mask.path.elements())
    if (e.verb != PaperPath::Verb::Close) masked.add(e.point);
  EXPECT_TRUE(near(masked.min, 10, 0) && near(masked.max, 20, 10));
  // WIPEOUTFRAME is 1 in this drawing: the frame plots in the entity's pen, black.
  EXPECT_EQ(out.painted[2].kind, Kind::Stroke);
  EXPECT_EQ(out.painted[2].pen.rgb, 0u);

  for (auto& o : plot.d.objects)
    if (o.type == "WIPEOUTVARIABLES")
      for (auto& t : o.preserved.edit())
        if (t.code == 70) t.value = "0";
  EXPECT_EQ(plot.of({"UNDER", "MASK"}).painted.size(), 2u);
}

TEST(ConstructionPlot, ConstructionLinesAreClippedToThePlotWindow) {
  Plot plot;
  std::vector<Seg> ray = strokedSegments(plot.of({"RAY"}));
  ASSERT_EQ(ray.size(), 1u);
  EXPECT_TRUE(joins(ray[0], 100, 100, 200, 200));
  std::vector<Seg> xline = strokedSegments(plot.of({"XLINE"}));
  ASSERT_EQ(xline.size(), 1u);
  EXPECT_TRUE(joins(xline[0], 0, 0, 200, 200));
  // A window the ray points away from shows none of it.
  plot.settings.clipOnPaper = Box3{};
  plot.settings.clipOnPaper.add({0, 0, 0});
  plot.settings.clipOnPaper.add({90, 90, 0});
  EXPECT_TRUE(plot.of({"RAY"}).painted.empty());
  EXPECT_EQ(strokedSegments(plot.of({"XLINE"})).size(), 1u);
}

TEST(ConstructionPlot, FacesAndMeshesDrawTheirVisibleEdgesOnly) {
  Plot plot;
  std::vector<Seg> faces = strokedSegments(plot.of({"FACE"}));
  ASSERT_EQ(faces.size(), 6u);  // three of the quadrilateral, three of the triangle
  for (const auto& s : faces) EXPECT_FALSE(joins(s, 10, 120, 10, 130)) << "the invisible edge";

  std::vector<Seg> polyface = strokedSegments(plot.of({"POLYFACE"}));
  // Four edges of the square, one more of the triangle (their shared edge once, one invisible).
  ASSERT_EQ(polyface.size(), 5u);
  for (const auto& s : polyface) {
    EXPECT_FALSE(near(s.a, 0, 0) || near(s.b, 0, 0)) << "a line to the origin";
    EXPECT_FALSE(joins(s, 55, 125, 50, 130)) << "the invisible edge";
  }

  // 3 rows of 4, closed along the rows (N), open along the columns (M).
  std::vector<Seg> mesh = strokedSegments(plot.of({"POLYMESH"}));
  EXPECT_EQ(mesh.size(), 3u * 4 + 4u * 2);
  EXPECT_TRUE(std::any_of(mesh.begin(), mesh.end(),
                          [](const Seg& s) { return joins(s, 72, 123, 60, 123); }));
}

TEST(ConstructionPlot, MultilineDrawsEachElementAlongTheMitersWithItsCaps) {
  Plot plot;
  std::vector<Seg> segs = strokedSegments(plot.of({"MLINE"}));
  // Three elements of two segments each, and a line across each end.
  ASSERT_EQ(segs.size(), 8u);
  auto has = [&](double x0, double y0, double x1, double y1) {
    return std::any_of(segs.begin(), segs.end(),
                       [&](const Seg& s) { return joins(s, x0, y0, x1, y1); });
  };
  EXPECT_TRUE(has(0, 51, 19, 51));   // the top element, to the corner's miter
  EXPECT_TRUE(has(21, 49, 21, 70));  // the bottom element after the corner
  EXPECT_TRUE(has(0, 51, 0, 49));    // start cap
  EXPECT_TRUE(has(21, 70, 19, 70));  // end cap

  // Without its style or parameters, STANDARD's elements at +0.5 and -0.5 under the scale, the
  // vertices on the top element (justification 0); no caps.
  Drawing d = makeEmptyDrawing();
  auto e = std::make_shared<Entity>();
  MLine bare;
  bare.styleName = "GONE";
  bare.scale = 4;
  bare.vertices = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}, {}},
                   {{10, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}, {}}};
  e->data = bare;
  modelSpace(d)->entities.push_back(e);
  RecordingBackend out;
  renderEntities(out, d, {e.get()}, plot.settings);
  segs = strokedSegments(out);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_TRUE(has(0, 0, 10, 0));
  EXPECT_TRUE(has(0, -4, 10, -4));

  // A style found by name (case aside) with round caps at both ends: half circles, no lines.
  RawObject style;
  style.type = "MLINESTYLE";
  style.preserved = {{2, "Round"}, {70, "1088"}, {71, "2"}, {49, "0.5"}, {49, "-0.5"}};
  d.objects.push_back(style);
  std::get<MLine>(e->data).styleName = "ROUND";
  out = RecordingBackend{};
  renderEntities(out, d, {e.get()}, plot.settings);
  ASSERT_EQ(out.painted.size(), 1u);
  const PaperPath& path = out.painted[0].path;
  ASSERT_EQ(path.arcs().size(), 2u);
  for (const PathArc& arc : path.arcs()) EXPECT_NEAR(arc.radius, 2, kTol);
  // The start cap bulges back past the first vertex, the end cap on past the last.
  auto farthest = [](const PathArc& a) {
    double mid = (a.start + a.end) / 2;
    return a.center.x + a.radius * std::cos(mid);
  };
  EXPECT_NEAR(farthest(path.arcs()[0]), -2, 1e-6);
  EXPECT_NEAR(farthest(path.arcs()[1]), 12, 1e-6);
}

}  // namespace
}  // namespace vel::host
