// The plot devices, papers and style tables a layout can name, and the plotting itself, behind one
// interface; tests plug in catalogues of their own.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "host/drawing/drawing.h"
#include "host/plot/render_frontend.h"
#include "vel/automation.h"

namespace vel::host {

struct PaperInfo {
  Text canonicalName;  // "ISO_full_bleed_A4_(210.00_x_297.00_MM)"
  Text localeName;     // as the user sees it
  double widthMm = 0, heightMm = 0;
};

struct ModelIndex;  // host/drawing/model_index.h

struct PlotRequest {
  const Drawing* drawing = nullptr;
  const ModelIndex* model = nullptr;  // model space with its spatial index
  Text drawingName;                   // "plan.dxf": names a plot that goes to the device
  const Layout* layout = nullptr;     // its name and plot settings
  Text styleSheetFolder;              // Preferences.Files.PrinterStyleSheetPath
  Text device;                        // PlotToDevice's device, else the layout's
  std::optional<Text> file;           // PlotToFile's path
  int copies = 1;
  bool quiet = false;
  Long sheet = 0;  // the sheet a plot to the device is of, for a device that asks (0: not said)
  // Where the file a plot to the device wrote is told (when given): the device's own folder or
  // where its save dialog's answer put it. Plots to a file and print jobs tell nothing.
  std::vector<std::filesystem::path>* deviceFiles = nullptr;
  // Where the entities left out of the sheet are told (when given): each one that could not be
  // drawn, once per plot.
  std::vector<SkippedEntity>* skipped = nullptr;
};

class PlotDeviceCatalogue {
 public:
  virtual ~PlotDeviceCatalogue();
  virtual void refresh() = 0;
  virtual std::vector<Text> deviceNames() = 0;
  virtual std::vector<PaperInfo> papers(const Text& device) = 0;
  // Style table file names (.ctb/.stb) found in the folder.
  virtual std::vector<Text> styleTableNames(const Text& folder) = 0;
  // Plots or fails with a vel::Failure that says why; never returns without output.
  virtual void plot(const PlotRequest& request) = 0;
};

// Style table file names (.ctb/.stb, any letter case) in the folder, ordered ignoring case.
std::vector<Text> plotStyleTableFileNames(const Text& folder);

// The devices configured in the devices folder: $VELORA_PLOTTERS, else "plotters" beside the host
// library. Every catalogue also knows the device "无" (none), which cannot plot.
std::shared_ptr<PlotDeviceCatalogue> makeConfiguredDevices();
std::shared_ptr<PlotDeviceCatalogue> makeConfiguredDevices(const std::filesystem::path& folder);

// Process-wide catalogue; null restores the built-in one.
void setPlotDeviceCatalogue(std::shared_ptr<PlotDeviceCatalogue> catalogue);
std::shared_ptr<PlotDeviceCatalogue> plotDeviceCatalogue();

}  // namespace vel::host
