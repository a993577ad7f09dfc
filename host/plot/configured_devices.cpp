// The plot devices of the devices folder, and the plotting itself: the layout's settings give the
// window, paper, rotation, scale and style table; the device's driver gives the surface.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "host/drawing/model_index.h"
#include "host/plot/cairo_surfaces.h"
#include "host/plot/device_config.h"
#include "host/plot/pdf_printer_dialog.h"
#include "host/plot/plot_devices.h"
#include "host/plot/plot_geometry.h"
#include "host/plot/plot_style_table.h"
#include "host/plot/png_file.h"
#include "host/plot/postscript_fonts.h"
#include "host/plot/render_frontend.h"
#include "vel/host.h"
#include "vel/platform/library_location.h"
#include "vel/platform/pending_file.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

namespace fs = std::filesystem;

// Millimetres of paper per drawing unit for the host's standard scales (1:1 .. 1000:1).
double standardScaleMm(int code) {
  // Codes 1 to 14 give a fraction of an inch of paper per foot of drawing, e.g. code 8 is 25.4 / 4
  // / 304.8 ≈ 0.0208 mm per unit. Codes 15 and 16 are 1:1, 17 to 26 shrink and 27 to 32 enlarge.
  // Any other code, 0 included, gives 1.
  constexpr double kInch = 25.4, kFoot = 304.8;
  switch (code) {
    case 1:
      return kInch / 128 / kFoot;
    case 2:
      return kInch / 64 / kFoot;
    case 3:
      return kInch / 32 / kFoot;
    case 4:
      return kInch / 16 / kFoot;
    case 5:
      return kInch * 3 / 32 / kFoot;
    case 6:
      return kInch / 8 / kFoot;
    case 7:
      return kInch * 3 / 16 / kFoot;
    case 8:
      return kInch / 4 / kFoot;
    case 9:
      return kInch * 3 / 8 / kFoot;
    case 10:
      return kInch / 2 / kFoot;
    case 11:
      return kInch * 3 / 4 / kFoot;
    case 12:
      return kInch / kFoot;
    case 13:
      return kInch * 3 / kFoot;
    case 14:
      return kInch * 6 / kFoot;
    case 15:
      return 1;  // 1'-0" = 1'-0"
    case 16:
      return 1;
    case 17:
      return 1.0 / 2;
    case 18:
      return 1.0 / 4;
    case 19:
      return 1.0 / 8;
    case 20:
      return 1.0 / 10;
    case 21:
      return 1.0 / 16;
    case 22:
      return 1.0 / 20;
    case 23:
      return 1.0 / 30;
    case 24:
      return 1.0 / 40;
    case 25:
      return 1.0 / 50;
    case 26:
      return 1.0 / 100;
    case 27:
      return 2;
    case 28:
      return 4;
    case 29:
      return 8;
    case 30:
      return 10;
    case 31:
      return 100;
    case 32:
      return 1000;
    default:
      return 1;
  }
}

fs::path devicesFolder() {
  // A non-empty environment setting wins. Otherwise the folder sits beside the library holding
  // this code, and the address of standardScaleMm only serves to find that library.
  if (const char* env = std::getenv("VELORA_PLOTTERS"); env && *env) return env;
  return folderOfLibraryContaining(reinterpret_cast<const void*>(&standardScaleMm)) / "plotters";
}

// A name in the folder that no file has yet: stem.ext, stem-2.ext, ...
fs::path freeName(const fs::path& folder, const std::string& stem, const std::string& ext) {
  // E.g. with plan-Model.pdf and plan-Model-2.pdf present, this returns plan-Model-3.pdf.
  fs::path p = folder / (stem + ext);
  for (int n = 2; fs::exists(p); ++n) p = folder / (stem + "-" + std::to_string(n) + ext);
  return p;
}

// The platform's failure to write, told with the plot file it concerns.
[[noreturn]] void cannotWritePlot(const fs::path& path, const Failure& f) {
  // Keeps the platform's failure number and puts the plot path ahead of its description.
  throw Failure(f.number(), fromUtf8("无法写入打印文件 " + path.string() + "：") + f.description());
}

// One mutex guards devices_. plot copies its device under the lock and then draws without it, so a
// refresh during a long plot replaces the list without touching the copy in use.
class ConfiguredDevices : public PlotDeviceCatalogue {
 public:
  explicit ConfiguredDevices(fs::path folder) : folder_(std::move(folder)) { load(); }

  void refresh() override {
    std::lock_guard lock(mutex_);
    load();
  }

  std::vector<Text> deviceNames() override {
    std::lock_guard lock(mutex_);
    // A fixed first entry comes before the devices, which follow in load order (sorted file
    // names).
    std::vector<Text> names{u"无"};
    for (const auto& d : devices_) names.push_back(fromUtf8(d.name));
    return names;
  }

  std::vector<PaperInfo> papers(const Text& device) override {
    std::lock_guard lock(mutex_);
    std::vector<PaperInfo> out;
    // An unknown device gives an empty list, not a failure.
    if (const DeviceConfig* d = find(device))
      for (const auto& p : d->papers)
        out.push_back({fromUtf8(p.canonicalName), fromUtf8(p.localeName), p.widthMm, p.heightMm});
    return out;
  }

  std::vector<Text> styleTableNames(const Text& folder) override {
    return plotStyleTableFileNames(folder);
  }

  void plot(const PlotRequest& r) override {
    DeviceConfig device;
    {
      std::lock_guard lock(mutex_);
      const DeviceConfig* d = find(r.device);
      // Device names match without regard to case, as in find.
      if (!d) throw Failure(acad::herr::kInvalidInput, u"没有这个绘图设备：" + r.device);
      device = *d;
    }
    if (!r.layout || !r.drawing || !r.model)
      throw Failure(acad::herr::kNotAvailable, u"图形没有模型空间布局，无法打印");
    const PlotSettings& ps = r.layout->plot;
    // The paper falls back from the layout's media to the device's default, then to its first
    // paper.
    const PaperConfig& paper = paperOf(device, ps.canonicalMedia);

    std::optional<PlotStyleTable> table;
    // A table is read only when plotting with styles is on and a sheet is named; its path is the
    // request's folder joined with that name.
    if (ps.plotWithPlotStyles && !ps.styleSheet.empty())
      table = readPlotStyleTable(fs::path(toUtf8(r.styleSheetFolder)) / ps.styleSheet);

    PlotFrameSetup setup;
    Box3 window = windowOf(ps, *r.model);
    setup.windowMin[0] = window.min.x, setup.windowMin[1] = window.min.y;
    setup.windowMax[0] = window.max.x, setup.windowMax[1] = window.max.y;
    setup.paperWidthMm = paper.widthMm, setup.paperHeightMm = paper.heightMm;
    setup.marginLeft = paper.marginLeft, setup.marginBottom = paper.marginBottom;
    setup.marginRight = paper.marginRight, setup.marginTop = paper.marginTop;
    setup.rotation = ps.plotRotation;
    setup.center = ps.centerPlot;
    if (ps.useStandardScale) {
      // Standard scale code 0 asks placePlot to fit the window to the paper. standardScaleMm(0)
      // then falls to its default of 1.
      setup.fit = ps.standardScale == 0;
      setup.mmPerUnit = standardScaleMm(ps.standardScale);
    } else {
      setup.fit = false;
      // paperUnits 0 counts the numerator in inches, e.g. 1 inch to 48 units gives 25.4 / 48 ≈
      // 0.529 mm per unit; otherwise in millimetres.
      double unit = ps.paperUnits == 0 ? 25.4 : 1;
      setup.mmPerUnit = ps.customNumerator * unit / ps.customDenominator;
    }
    PlotPlacement place = placePlot(setup);

    // Only what lies in the window is visited: the spatial index answers for the rest.
    std::vector<const Entity*> entities;
    // The window's z range is unbounded, so the query is limited in x and y only.
    for (std::uint32_t id : r.model->index.query(window))
      entities.push_back(r.model->entities[id].get());

    RenderSettings settings;
    settings.toPaper = place.toPaper;
    settings.clipOnPaper = place.windowOnPaper;
    settings.styles = table ? &*table : nullptr;
    settings.lineweights = ps.plotWithLineweights;

    auto [path, kind] = target(device, r);
    // E.g. 0 or a negative count plots once and 5000 plots 999. Only the vector formats use the
    // count.
    int copies = std::clamp(r.copies, 1, 999);
    // A failed plot never leaves half a file where a finished one is expected.
    std::optional<PendingFile> out;
    try {
      // The pending file is opened before anything is drawn, so an unwritable target fails before
      // the work of rendering.
      out.emplace(path);
    } catch (const Failure& f) {
      cannotWritePlot(path, f);
    }
    // draw runs once per copy. Skipped entities are the same each time, so they are reported from
    // the first copy only.
    bool firstCopy = true;
    auto draw = [&](RenderBackend& backend) {
      std::vector<SkippedEntity> skipped = renderEntities(backend, *r.drawing, entities, settings);
      if (r.skipped && firstCopy)
        r.skipped->insert(r.skipped->end(), skipped.begin(), skipped.end());
      firstCopy = false;
    };
    try {
      switch (kind) {
        case Output::Pdf:
          writeVectorPlot(out->path(), VectorFormat::Pdf, paper.widthMm, paper.heightMm, copies,
                          draw);
          break;
        case Output::PostScript:
          writeVectorPlot(out->path(), VectorFormat::PostScript, paper.widthMm, paper.heightMm,
                          copies, draw);
          break;
        case Output::Png:
          writeRasterPlot(out->path(), paper.widthMm, paper.heightMm, device.resolutionDpi, draw);
          break;
      }
    } catch (const Failure& f) {
      // Told by the name the user will look for, not the temporary one it was written under.
      if (f.number() == err::kPathFileAccess) cannotWritePlot(path, f);
      throw;
    }
    try {
      // Until commit the plot exists only under the pending file's name. A throw before this line
      // leaves nothing at path.
      out->commit();
    } catch (const Failure& f) {
      cannotWritePlot(path, f);
    }
    // When the caller named the file, nothing is recorded or printed. Device-chosen paths are
    // recorded and announced on standard error unless quiet.
    if (!r.file && r.deviceFiles) r.deviceFiles->push_back(path);
    if (!r.file && !r.quiet) std::cerr << device.name << ": " << path.string() << "\n";
  }

 private:
  enum class Output { Pdf, PostScript, Png };

  // Replaces the whole list. Bad files are reported on standard error and left out, so one broken
  // file does not hide the others.
  void load() {
    std::vector<std::string> problems;
    devices_ = loadDeviceFolder(folder_, &problems);
    for (const auto& p : problems) std::cerr << p << "\n";
  }

  const DeviceConfig* find(const Text& name) const {
    for (const auto& d : devices_)
      if (equalsIgnoreCase(fromUtf8(d.name), name)) return &d;
    return nullptr;
  }

  // parseDeviceConfig makes sure every device has a paper and that its default names one, so
  // front() is never reached on an empty list.
  static const PaperConfig& paperOf(const DeviceConfig& d, const std::string& canonical) {
    for (const auto& p : d.papers)
      if (p.canonicalName == canonical) return p;
    for (const auto& p : d.papers)
      if (p.canonicalName == d.defaultPaper) return p;
    return d.papers.front();
  }

  static Box3 windowOf(const PlotSettings& ps, const ModelIndex& model) {
    Box3 w;
    // Plot type 4 is the layout's own window. Taking min and max per axis accepts the two corners
    // in either order, and z stays unbounded.
    if (ps.plotType == 4) {
      w.add({std::min(ps.windowLowerLeft[0], ps.windowUpperRight[0]),
             std::min(ps.windowLowerLeft[1], ps.windowUpperRight[1]), -HUGE_VAL});
      w.add({std::max(ps.windowLowerLeft[0], ps.windowUpperRight[0]),
             std::max(ps.windowLowerLeft[1], ps.windowUpperRight[1]), HUGE_VAL});
      return w;
    }
    // Display, extents, limits, view and layout all show the drawing's extents here.
    if (!model.extents.valid())
      throw Failure(acad::herr::kNotAvailable, u"图形是空的，没有可打印的内容");
    w = model.extents;
    w.min.z = -HUGE_VAL, w.max.z = HUGE_VAL;
    return w;
  }

  static std::pair<fs::path, Output> target(const DeviceConfig& d, const PlotRequest& r) {
    Output kind = Output::Pdf;
    std::string ext = ".pdf";
    switch (d.driver) {
      case DeviceDriver::Pdf:
        break;
      case DeviceDriver::PostScript:
        kind = Output::PostScript, ext = ".ps";
        break;
      case DeviceDriver::Png:
        kind = Output::Png, ext = ".png";
        break;
      case DeviceDriver::PdfPrinter:
        // Printing to a file, a PDF printer's driver writes the PostScript it would distil.
        if (r.file) kind = Output::PostScript, ext = ".ps";
        break;
    }
    // Target order: the requested file, then the printer's save dialog if a path was chosen, then
    // a free name in the device's output folder.
    if (r.file) return {fs::path(toUtf8(*r.file)), kind};
    if (d.driver == DeviceDriver::PdfPrinter)
      if (auto chosen = askPdfPrinterPath(d, r.drawingName, r.sheet)) return {*chosen, kind};
    fs::path folder = deviceOutputFolder(d);
    std::error_code ec;
    // A failure to create the folder is ignored here. It surfaces when the pending file cannot be
    // opened.
    fs::create_directories(folder, ec);
    return {freeName(folder, toUtf8(plotStem(r.drawingName)) + "-Model", ext), kind};
  }

  fs::path folder_;
  std::mutex mutex_;
  std::vector<DeviceConfig> devices_;
};

}  // namespace

std::shared_ptr<PlotDeviceCatalogue> makeConfiguredDevices() {
  return std::make_shared<ConfiguredDevices>(devicesFolder());
}

std::shared_ptr<PlotDeviceCatalogue> makeConfiguredDevices(const std::filesystem::path& folder) {
  return std::make_shared<ConfiguredDevices>(folder);
}

}  // namespace vel::host
