// Layouts with their plot settings, and the document's Plot object. Devices, papers and the
// plotting itself come from the plot device catalogue (plot_devices.h).
#include <algorithm>
#include <utility>

#include "host/automation/host_state.h"
#include "host/plot/plot_devices.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

using namespace acad;

// Case-insensitive lookup by name, returning the first match or null; LayoutObj looks its layout
// up again on every call rather than keeping this pointer.
Layout* findLayout(Drawing& d, const Text& name) {
  for (auto& l : d.layouts)
    if (equalsIgnoreCase(fromUtf8(l.name), name)) return &l;
  return nullptr;
}

// Holds the document and the layout's name, not the layout itself: every member goes through
// layout(), which checks the document and fails with herr::kDisconnected once no layout of that
// name remains.
class LayoutObj : public AcadLayout {
 public:
  LayoutObj(DocRef doc, Text name) : doc_(std::move(doc)), name_(std::move(name)) {}

  // The comma operator runs layout() for its checks, then returns the constant.
  Text ObjectName() override { return layout(), u"AcDbLayout"; }
  Text Handle() override { return fromUtf8(formatHandle(layout().handle)); }
  Text Name() override { return fromUtf8(layout().name); }
  void RefreshPlotDeviceInfo() override {
    // Called only for its checks; the device list itself belongs to the catalogue.
    layout();
    plotDeviceCatalogue()->refresh();
  }
  std::vector<Text> GetPlotDeviceNames() override {
    layout();
    return plotDeviceCatalogue()->deviceNames();
  }
  std::vector<Text> GetPlotStyleTableNames() override {
    layout();
    return plotDeviceCatalogue()->styleTableNames(doc_->application()->styleSheetPath);
  }
  Text ConfigName() override { return fromUtf8(plot().configName); }
  void SetConfigName(const Text& device) override {
    PlotSettings& p = plot();
    auto names = plotDeviceCatalogue()->deviceNames();
    auto it = std::find_if(names.begin(), names.end(),
                           [&](const Text& n) { return equalsIgnoreCase(n, device); });
    if (it == names.end()) fail(herr::kInvalidInput, u"没有这个绘图设备：" + device);
    // Matching ignores case, but the catalogue's own spelling is stored, so ConfigName returns the
    // listed name even if the caller typed it in another case.
    p.configName = toUtf8(*it);
    touched();
  }
  std::vector<Text> GetCanonicalMediaNames() override {
    std::vector<Text> names;
    for (const auto& paper : papers()) names.push_back(paper.canonicalName);
    return names;
  }
  // Unlike device names, media names are compared exactly, against the papers of the layout's
  // current device.
  Text GetLocaleMediaName(const Text& canonicalName) override {
    for (const auto& paper : papers())
      if (paper.canonicalName == canonicalName) return paper.localeName;
    fail(herr::kInvalidInput, u"没有这种图纸：" + canonicalName);
  }
  Text CanonicalMediaName() override { return fromUtf8(plot().canonicalMedia); }
  void SetCanonicalMediaName(const Text& name) override {
    for (const auto& paper : papers()) {
      if (paper.canonicalName == name) {
        plot().canonicalMedia = toUtf8(name);
        return touched();
      }
    }
    fail(herr::kInvalidInput, u"当前绘图设备没有这种图纸：" + name);
  }
  void GetPaperSize(double& width, double& height) override {
    PlotSettings& p = plot();
    // Fails when the stored media is not among the current device's papers, as after the device
    // was changed or when no media was chosen.
    for (const auto& paper : papers()) {
      if (fromUtf8(p.canonicalMedia) == paper.canonicalName) {
        width = paper.widthMm;
        height = paper.heightMm;
        return;
      }
    }
    fail(herr::kNotAvailable, u"没有选定图纸，无法给出图纸尺寸");
  }
  void SetWindowToPlot(const std::array<double, 2>& lowerLeft,
                       const std::array<double, 2>& upperRight) override {
    PlotSettings& p = plot();
    p.windowLowerLeft[0] = lowerLeft[0];
    p.windowLowerLeft[1] = lowerLeft[1];
    p.windowUpperRight[0] = upperRight[0];
    p.windowUpperRight[1] = upperRight[1];
    touched();
  }
  void GetWindowToPlot(std::array<double, 2>& lowerLeft,
                       std::array<double, 2>& upperRight) override {
    PlotSettings& p = plot();
    lowerLeft = {p.windowLowerLeft[0], p.windowLowerLeft[1]};
    upperRight = {p.windowUpperRight[0], p.windowUpperRight[1]};
  }
  Long PlotType() override { return plot().plotType; }
  // Ranges are inclusive: 0 to 5 are accepted, 6 is refused with herr::kInvalidInput.
  void SetPlotType(Long type) override { setRanged(plot().plotType, type, 0, 5, u"打印范围"); }
  Text StyleSheet() override { return fromUtf8(plot().styleSheet); }
  // A table must be in the plot styles folder; an empty name plots with the objects' own colours.
  void SetStyleSheet(const Text& name) override {
    PlotSettings& p = plot();
    Text found;
    if (!name.empty()) {
      for (const auto& table : plotStyleTableFileNames(doc_->application()->styleSheetPath))
        if (equalsIgnoreCase(table, name)) found = table;
      if (found.empty()) fail(herr::kInvalidInput, u"找不到打印样式表：" + name);
    }
    p.styleSheet = toUtf8(found);
    touched();
  }
  Long PaperUnits() override { return plot().paperUnits; }
  void SetPaperUnits(Long units) override {
    setRanged(plot().paperUnits, units, 0, 2, u"图纸单位");
  }
  Long PlotRotation() override { return plot().plotRotation; }
  void SetPlotRotation(Long rotation) override {
    setRanged(plot().plotRotation, rotation, 0, 3, u"打印方向");
  }
  VBool UseStandardScale() override { return toVBool(plot().useStandardScale); }
  void SetUseStandardScale(VBool use) override {
    plot().useStandardScale = use != kFalse;
    touched();
  }
  Long StandardScale() override { return plot().standardScale; }
  // Choosing a standard scale (0: fit to the paper) puts it in force, as a custom scale does.
  void SetStandardScale(Long scale) override {
    // setRanged has already refused an out-of-range scale, so an invalid value leaves the
    // custom-scale choice as it was.
    setRanged(plot().standardScale, scale, 0, 32, u"标准比例");
    plot().useStandardScale = true;
  }
  void SetCustomScale(double numerator, double denominator) override {
    PlotSettings& p = plot();
    // Written as !(x > 0) so NaN is refused as well as zero and negatives.
    if (!(numerator > 0) || !(denominator > 0)) fail(herr::kInvalidInput, u"自定义比例必须大于零");
    p.customNumerator = numerator;
    p.customDenominator = denominator;
    p.useStandardScale = false;
    touched();
  }
  void GetCustomScale(double& numerator, double& denominator) override {
    PlotSettings& p = plot();
    numerator = p.customNumerator;
    denominator = p.customDenominator;
  }
  VBool CenterPlot() override { return toVBool(plot().centerPlot); }
  void SetCenterPlot(VBool center) override { setFlag(plot().centerPlot, center); }
  VBool PlotWithLineweights() override { return toVBool(plot().plotWithLineweights); }
  void SetPlotWithLineweights(VBool on) override { setFlag(plot().plotWithLineweights, on); }
  VBool PlotWithPlotStyles() override { return toVBool(plot().plotWithPlotStyles); }
  void SetPlotWithPlotStyles(VBool on) override { setFlag(plot().plotWithPlotStyles, on); }

 private:
  Layout& layout() {
    doc_->check();
    Layout* l = findLayout(doc_->drawing, name_);
    if (!l) fail(herr::kDisconnected, u"布局已删除：" + name_);
    return *l;
  }
  PlotSettings& plot() { return layout().plot; }
  // Marks the layout modified; every setter ends here, directly or through setRanged or setFlag.
  void touched() { layout().modified = true; }
  // Papers depend on the device, so changing ConfigName changes which media names the other
  // members accept.
  std::vector<PaperInfo> papers() {
    return plotDeviceCatalogue()->papers(fromUtf8(plot().configName));
  }
  void setRanged(int& field, Long value, Long lo, Long hi, const Text& what) {
    if (value < lo || value > hi) fail(herr::kInvalidInput, what + u"的值无效");
    field = value;
    touched();
  }
  void setFlag(bool& field, VBool value) {
    field = value != kFalse;
    touched();
  }

  DocRef doc_;
  Text name_;
};

class LayoutsObj : public AcadLayouts {
 public:
  explicit LayoutsObj(DocRef doc) : doc_(std::move(doc)) {}
  Long Count() override {
    doc_->check();
    return static_cast<Long>(doc_->drawing.layouts.size());
  }
  // makeLayout fails with herr::kKeyNotFound for an unknown name, while a layout deleted later
  // makes the object fail with herr::kDisconnected.
  std::shared_ptr<AcadLayout> Item(const Text& name) override {
    doc_->check();
    return makeLayout(doc_, name);
  }

 private:
  DocRef doc_;
};

// Holds no state of its own: copies, quiet mode and the pending sheet number live in DocState, so
// every Plot object of a document sees the same values.
class PlotObj : public AcadPlot {
 public:
  explicit PlotObj(DocRef doc) : doc_(std::move(doc)) {}
  Integer NumberOfCopies() override {
    doc_->check();
    return static_cast<Integer>(doc_->plotCopies);
  }
  void SetNumberOfCopies(Integer copies) override {
    doc_->check();
    if (copies < 1) fail(herr::kInvalidInput, u"份数必须至少为 1");
    doc_->plotCopies = copies;
  }
  VBool QuietErrorMode() override { return doc_->check(), toVBool(doc_->plotQuiet); }
  void SetQuietErrorMode(VBool quiet) override {
    doc_->check();
    doc_->plotQuiet = quiet != kFalse;
  }
  VBool PlotToFile(const Text& path) override {
    if (path.empty()) fail(herr::kInvalidInput, u"没有给出打印文件名");
    // A file plot passes no sheet number and leaves a pending one for the next device plot.
    return run(std::nullopt, path);
  }
  VBool PlotToDevice(const Text& device) override {
    // The pending sheet is taken and reset before the plot runs, so it serves this one device plot
    // even if the plot then fails.
    Long sheet = std::exchange(doc_->plotSheet, 0);
    return run(device, std::nullopt, sheet);
  }
  void SetSheetNumber(Long sheet) override {
    doc_->check();
    if (sheet < 0) fail(herr::kInvalidInput, u"图纸号不能是负数");
    doc_->plotSheet = sheet;
  }

 private:
  VBool run(const std::optional<Text>& device, const std::optional<Text>& file, Long sheet = 0) {
    doc_->check();
    // Plots the layout named Model only; when it is missing the request carries a null layout.
    Layout* layout = findLayout(doc_->drawing, u"Model");
    PlotRequest request;
    request.drawing = &doc_->drawing;
    request.model = &doc_->modelIndex();
    request.drawingName = doc_->name;
    request.layout = layout;
    request.styleSheetFolder = doc_->application()->styleSheetPath;
    // The device comes from the argument, else from the Model layout's configuration, else is
    // empty; PlotToFile on a drawing whose Model layout names a device uses that device.
    request.device = device ? *device : layout ? fromUtf8(layout->plot.configName) : Text();
    request.file = file;
    request.copies = doc_->plotCopies;
    request.quiet = doc_->plotQuiet;
    request.sheet = sheet;
    request.deviceFiles = &doc_->deviceFiles;
    std::vector<SkippedEntity> skipped;
    // Entities the catalogue could not draw are collected here and turned into document warnings.
    request.skipped = &skipped;
    plotDeviceCatalogue()->plot(request);
    for (const SkippedEntity& s : skipped) tellLeftOut(s);
    return kTrue;
  }

  void tellLeftOut(const SkippedEntity& s) {
    // The set is keyed by the pair, so an entity left out of several plots is told only once.
    if (!doc_->leftOutOfPlots.insert({s.handle, s.topLevel}).second) return;
    std::string what = "句柄为 " + formatHandle(s.handle) + " 的 " + s.type;
    // For an entity nested in another, such as handle 2A inside top-level 1F, the message also
    // names 1F.
    if (s.topLevel != s.handle) what += "（属于句柄为 " + formatHandle(s.topLevel) + " 的图元）";
    doc_->plotWarnings.push_back("打印时略去了" + what + "：" + s.reason);
  }

  DocRef doc_;
};

}  // namespace

std::shared_ptr<AcadLayouts> makeLayouts(const DocRef& doc) {
  return std::make_shared<LayoutsObj>(doc);
}

std::shared_ptr<AcadLayout> makeLayout(const DocRef& doc, const Text& name) {
  Layout* l = findLayout(doc->drawing, name);
  if (!l) fail(herr::kKeyNotFound, u"没有这个布局：" + name);
  // The stored name is the drawing's spelling, not the caller's, so later case-insensitive lookups
  // match the same layout.
  return std::make_shared<LayoutObj>(doc, fromUtf8(l->name));
}

std::shared_ptr<AcadPlot> makePlot(const DocRef& doc) {
  return std::make_shared<PlotObj>(doc);
}

}  // namespace vel::host
