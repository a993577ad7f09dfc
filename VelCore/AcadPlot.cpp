// Plot device, style and paper queries on the drawing's active layout; the batch plot and its
// cancel.
#include "VelCore/batch_plot.h"
#include "VelCore/failure_policy.h"
#include "VelCore/progress_display.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

using namespace vel;
using namespace vel::core;

namespace {

// The host's style table names are matched against "*.ctb" with letter case respected: named
// (.stb) tables and a capitalised ".CTB" are left out, as the scheme editor lists only these.
bool isColourDependentTable(const Text& name) {
  static const Text kExtension = u".ctb";
  return name.size() >= kExtension.size() &&
         name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

void replaceWith(VArray<AnsiText>& list, const std::vector<Text>& items) {
  list.redim(0, static_cast<Long>(items.size()) - 1);
  for (std::size_t i = 0; i < items.size(); ++i) list[static_cast<Long>(i)] = toAnsi(items[i]);
}

// The layout queries' policy: any failure of the host is cleared and the answer is false.
template <class Body>
VBool queryLayout(Body&& body) {
  return trapExport<VBool>(kFalse, [&] {
    bool done = skipOnFailure(std::forward<Body>(body));
    return done ? kTrue : kFalse;
  });
}

}  // namespace

VEL_EXPORT VBool GetPlotDevices(DocRef& doc, VArray<AnsiText>& devices) {
  return queryLayout([&] {
    auto layout = objectOf(doc).ActiveLayout();
    layout->RefreshPlotDeviceInfo();
    replaceWith(devices, layout->GetPlotDeviceNames());
  });
}

VEL_EXPORT VBool GetPlotStyles(DocRef& doc, VArray<AnsiText>& styles) {
  return queryLayout([&] {
    auto layout = objectOf(doc).ActiveLayout();
    layout->RefreshPlotDeviceInfo();
    Text joined;
    for (const Text& name : layout->GetPlotStyleTableNames()) {
      if (!isColourDependentTable(name)) continue;
      if (!joined.empty()) joined += u";";
      joined += name;
    }
    replaceWith(styles, splitText(joined, u";"));
  });
}

VEL_EXPORT VBool GetPaperList(DocRef& doc, AnsiText deviceName, VArray<PaperEntry>& papers) {
  return queryLayout([&] {
    Text device = fromAnsi(deviceName);
    auto layout = objectOf(doc).ActiveLayout();
    layout->SetConfigName(device);
    layout->RefreshPlotDeviceInfo();
    std::vector<Text> names = layout->GetCanonicalMediaNames();
    // The list is replaced before it is filled: a failure midway leaves empty entries after the
    // ones filled so far.
    papers.redim(0, static_cast<Long>(names.size()) - 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
      PaperEntry& entry = papers[static_cast<Long>(i)];
      entry.CanonicalName = names[i];
      entry.LocaleName = layout->GetLocaleMediaName(names[i]);
    }
  });
}

VEL_EXPORT VBool GetPaperSize(DocRef& doc, AnsiText deviceName, AnsiText paperName, double& width,
                              double& height) {
  return queryLayout([&] {
    Text device = fromAnsi(deviceName), paper = fromAnsi(paperName);
    auto layout = objectOf(doc).ActiveLayout();
    layout->SetConfigName(device);
    layout->SetCanonicalMediaName(paper);
    layout->RefreshPlotDeviceInfo();
    layout->GetPaperSize(width, height);
  });
}

VEL_EXPORT Text EditPlotStyles(AppRef& app, AnsiText tableName) {
  return trapExport<Text>({}, [&] {
    Text name = fromAnsi(tableName);
    Text folder = objectOf(app).Preferences()->Files()->PrinterStyleSheetPath();
    return folder + u"/" + name;
  });
}

VEL_EXPORT void CancelPlot(Integer value) {
  trapExport([&] { cancelFlag() = value; });
}

VEL_EXPORT VBool BatchPlot(AppRef& app, VArray<PlotScheme>& schemes, PlotOptions& options,
                           AnsiText pdfPrinter, PictureBoxRef& drawingBar, Variant& drawingLabel,
                           PictureBoxRef& batchBar, Variant& batchLabel, Variant& elapsedLabel,
                           Long drawingIndex, Long drawingCount, Variant batchStart) {
  return trapExport<VBool>(kFalse, [&] {
    BatchPlotCall call{app,          schemes,      options,      fromAnsi(pdfPrinter),
                       drawingBar,   drawingLabel, batchBar,     batchLabel,
                       elapsedLabel, drawingIndex, drawingCount, batchStart};
    return runBatchPlot(call);
  });
}
