// What `velora plot` did with each drawing, kept for its closing line and for `--report FILE`: a
// JSON file a script can read to see which drawings of a shard failed and rerun it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "VelMain/plot/shard_choice.h"

namespace vel::app {

enum class DrawingStatus {
  kNotReached,  // a cancel ended the run before the drawing
  kPlotted,     // plotted to its end
  kFailed,      // did not open, had no frames, or was not plotted to its end
};

struct DrawingOutcome {
  std::string drawing;  // as given, in the terminal's code page
  DrawingStatus status = DrawingStatus::kNotReached;
  long frames = 0;                   // found in it; 0 when it did not open
  std::vector<std::string> outputs;  // files written for it in its output folder
};

struct PlotReport {
  std::optional<Shard> shard;
  std::vector<DrawingOutcome> drawings;  // in the order plotted
  bool cancelled = false;
  int exitStatus = 0;
  // False while the run goes on: the report is written after each drawing, so a run that is
  // killed leaves one saying which drawings were done and that the rest is not known.
  bool complete = true;
};

// Every folder an output of the run lies in, each once, sorted: the output folder, its
// sub-folders, and wherever a device or the PDF printer's save dialog put a file.
std::vector<std::string> outputFolders(const PlotReport& report);

// The folders of `folders` that do not lie in `runFolder` (nor are it): where a user who looks
// only in the folder the run was given would miss outputs.
std::vector<std::string> foldersElsewhere(const std::vector<std::string>& folders,
                                          const std::string& runFolder);

// The report as JSON text, paths turned to UTF-8 from the terminal's code page: the shard
// (null without --shard), one entry per drawing with its status "plotted", "failed" or
// "not reached", totals, and the folders the outputs lie in.
std::string reportJson(const PlotReport& report);

// Writes the report whole or not at all; false, with the reason on `err`, when it cannot.
bool writeReport(const std::string& path, const PlotReport& report, std::ostream& err);

}  // namespace vel::app
