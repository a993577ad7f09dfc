// The batch plot of a list of drawings in this process, one after another: what `velora plot`
// does by itself, and what each of its worker processes does with its share under -j.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/drawing_arguments.h"
#include "VelMain/plot/plot_report.h"
#include "VelMain/session.h"

namespace vel::app {

// What every drawing of a run is plotted with.
struct PlotSetup {
  VArray<PlotScheme> schemes;
  PlotOptions options;
  std::filesystem::path folder;  // absolute; unused when ownFolders
  bool ownFolders = false;       // "<FilePath>": each drawing's own folder
  std::string pdfPrinter;
  // The run's report, written as the run goes, perhaps into the output folder: not an output.
  std::filesystem::path notOutput;
};

// Where the kernel paints its progress; empty pictures are not painted.
struct PlotBars {
  core::PictureBoxRef drawingBar, batchBar;
  Variant drawingLabel, batchLabel, elapsedLabel;
  // Ends a line the bars were drawn on, before a message is printed.
  std::function<void()> endLine;
};

struct PlotList {
  const std::vector<DrawingArgument>& all;  // the whole run's drawings
  std::vector<std::size_t> chosen;          // positions into `all`, plotted in this order
  Variant batchStart;
};

// Plots the chosen drawings, telling `ended` each one's outcome as soon as it is over (before
// the next starts). Asks `stopRequested` before each drawing; the drawings it stops before are
// not told. Messages go to `out` and `err` as the serial run prints them.
void plotDrawings(Session& session, PlotSetup& setup, PlotBars& bars, const PlotList& list,
                  const std::function<bool()>& stopRequested,
                  const std::function<void(std::size_t position, DrawingOutcome&)>& ended,
                  std::ostream& out, std::ostream& err);

}  // namespace vel::app
