// The batch plot of one drawing: the frame loop with its three output routes, the naming and
// grouping of outputs, and the failure paths that are armed in turn while it runs.
#pragma once

#include <memory>

#include "vel/controls.h"
#include "vel/velcore.h"

namespace vel::core {

struct BatchPlotCall {
  AppRef& app;
  VArray<PlotScheme>& schemes;
  PlotOptions& options;
  Text pdfPrinter;
  PictureBoxRef& drawingBar;
  Variant& drawingLabel;
  PictureBoxRef& batchBar;
  Variant& batchLabel;
  Variant& elapsedLabel;
  Long drawingIndex;
  Long drawingCount;
  Variant batchStart;
};

VBool runBatchPlot(BatchPlotCall& call);

}  // namespace vel::core
