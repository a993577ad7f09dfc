// The window's batch plot: the listed drawings plotted one after another through the kernel as
// `velora plot` plots them in one process (attach, the schemes read, the options filled, each
// drawing made active in turn and BatchPlot called once for it), the kernel painting its progress
// into the window's pictures and labels and yielding through the event pump, CancelPlot to stop
// after the frame in hand. Each row of the list gets its result; the summary names every folder
// an output went to.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "VelMain/gui/drawing_list.h"
#include "VelMain/gui/plot_choices.h"
#include "VelMain/gui/scheme_table.h"
#include "VelMain/plot/plot_drawings.h"
#include "VelMain/session.h"

namespace vel::app::gui {

struct BatchSummary {
  std::string problem;  // set when the batch could not start; nothing was plotted then
  std::size_t plotted = 0, failed = 0, total = 0;
  std::size_t stopped = 0;  // the drawing a cancel stopped midway (0 or 1)
  bool cancelled = false;
  std::vector<std::string> folders;  // every folder an output lies in, sorted (UTF-8)
  long elapsedSeconds = 0;
};

class BatchRun {
 public:
  BatchRun(Session& session, DrawingList& list, const SchemeTable& schemes,
           const PlotChoices& choices)
      : session_(session), list_(list), schemes_(schemes), choices_(choices) {}

  // Plots every listed drawing, in list order. `pump` is what the kernel's yields run (the
  // window's event loop); it may call cancel(). Messages the kernel would print go to the rows.
  BatchSummary run(PlotBars& bars, const std::function<void()>& pump);

  // Stops after the frame in hand; the drawings not begun are not plotted.
  void cancel();
  bool running() const { return running_; }
  bool cancelRequested() const { return cancelled_; }

 private:
  Session& session_;
  DrawingList& list_;
  const SchemeTable& schemes_;
  PlotChoices choices_;
  bool running_ = false;
  bool cancelled_ = false;
};

// The summary in the window's words: how many were plotted, and where the outputs are.
std::string summaryText(const BatchSummary& summary);

// A row as the list shows it: the path, then its frames and outputs or why it failed.
std::string rowText(const Text& path, const std::optional<RowResult>& result);

}  // namespace vel::app::gui
