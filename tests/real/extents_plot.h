// A drawing's model space plotted whole onto one sheet. Real drawings from other programs seldom
// carry our title-block frames, so tests and the side-by-side tool look at them this way: the
// window is the union of the entities' boxes, as a user zooming to extents would see it.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "host/automation/host_state.h"
#include "host/drawing/drawing.h"
#include "host/dxf/dxf_reader.h"
#include "vel/automation.h"
#include "vel/host.h"
#include "vel/platform/text.h"

namespace vel::testing {

struct ExtentsPlot {
  long entities = 0;
  std::map<std::string, int> zombies;  // DXF type of each entity the host does not know
  bool hasExtents = false;
};

// The DXF types of the model-space entities the host keeps as zombies (kept whole, not drawn).
inline std::map<std::string, int> zombieTypes(const host::Drawing& d) {
  std::map<std::string, int> out;
  for (const auto& e : host::modelSpace(d)->entities)
    if (std::holds_alternative<host::Unknown>(e->data)) ++out[e->type];
  return out;
}

// Opens `dxf` in `app`, plots its extents to `out` on `device` and `paper`, and closes it.
// Failures of the host come through as vel::Failure.
inline ExtentsPlot plotExtents(const std::shared_ptr<acad::AcadApplication>& app,
                               const std::filesystem::path& dxf, const std::filesystem::path& out,
                               const Text& device = u"Velora PDF",
                               const Text& paper = u"ISO_full_bleed_A3_(420.00_x_297.00_MM)") {
  host::Drawing drawing = dxf::readDxfFile(dxf.string());
  ExtentsPlot result;
  result.zombies = zombieTypes(drawing);
  auto doc = host::openDrawing(app, std::move(drawing), fromUtf8(dxf.filename().string()),
                               dxf.parent_path().string());
  auto space = doc->ModelSpace();
  result.entities = space->Count();
  Point3 lo{1e300, 1e300, 0}, hi{-1e300, -1e300, 0};
  for (Long i = 0; i < result.entities; ++i) {
    Point3 a{}, b{};
    try {
      space->Item(i)->GetBoundingBox(a, b);
    } catch (const Failure&) {
      continue;  // nothing to box (an empty text, a zombie)
    }
    // Construction lines report boxes that reach far beyond anything drawn.
    if (std::max({std::abs(a[0]), std::abs(a[1]), std::abs(b[0]), std::abs(b[1])}) > 1e12) continue;
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], a[k]);
      hi[k] = std::max(hi[k], b[k]);
    }
  }
  result.hasExtents = lo[0] <= hi[0] && lo[1] <= hi[1];
  if (result.hasExtents) {
    double mx = std::max(hi[0] - lo[0], hi[1] - lo[1]) * 0.02 + 1e-6;
    auto layout = doc->ActiveLayout();
    layout->SetConfigName(device);
    layout->SetCanonicalMediaName(paper);
    layout->SetPlotType(4);
    layout->SetPlotRotation(0);  // the drawing's own page setup may turn its sheet
    layout->SetWindowToPlot({lo[0] - mx, lo[1] - mx}, {hi[0] + mx, hi[1] + mx});
    layout->SetStandardScale(0);
    layout->SetCenterPlot(kTrue);
    doc->Plot()->PlotToFile(fromUtf8(out.string()));
  }
  doc->Close(kFalse);
  return result;
}

}  // namespace vel::testing
