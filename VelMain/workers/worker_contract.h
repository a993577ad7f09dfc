// What `velora plot -j` and each of its worker processes tell each other, as typed records over
// the pipes of worker_records.h. The parent writes one job on the worker's stdin: everything the
// worker plots with, as the parent resolved it once (the kernel's plot options, the output
// folder, the scheme file), and its share of the drawings. The worker answers on its stdout with
// progress while a drawing is plotted and a done record when it is over.
//
// A plot option reaches the workers by being in PlotOptions: the job carries the record whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "VelMain/drawing_arguments.h"
#include "VelMain/plot/plot_drawings.h"
#include "VelMain/plot/plot_report.h"
#include "VelMain/workers/worker_records.h"
#include "vel/plot_types.h"

namespace vel::app {

struct WorkerJob {
  PlotOptions options;      // OutputFolder already absolute unless ownFolders
  std::string schemeFile;   // absolute; empty: the program's own scheme file
  bool ownFolders = false;  // "<FilePath>": each drawing's own folder
  std::string pdfPrinter;   // devices whose name holds it take the PDF route
  std::string notOutput;    // the run's report: never one of a drawing's outputs
  std::size_t runSize = 0;  // drawings in the whole run, for the kernel's numbering
  struct Drawing {
    std::size_t position = 0;  // in the whole run
    DrawingArgument argument;
  };
  std::vector<Drawing> share;  // plotted in this order
};

struct WorkerProgress {
  std::size_t position = 0;
  int perMille = 0;  // of the drawing being plotted
};

struct WorkerDone {
  std::size_t position = 0;
  DrawingStatus status = DrawingStatus::kFailed;
  long frames = 0;
  std::vector<std::string> outputs;
  std::string outText, errText;  // what plotting it wrote to standard output and error
};

// The job of a run plotted with `setup`, whose schemes were read from `schemeFile`; no share yet.
WorkerJob jobOf(const PlotSetup& setup, const std::string& schemeFile);
// What a worker plots its job with; the schemes are still to be read from job.schemeFile.
PlotSetup setupOf(const WorkerJob& job);

// All of the job's records, in the order the worker reads them.
std::string encodeJob(const WorkerJob& job);
// The job a whole stdin holds. std::runtime_error, saying what is wrong, for anything else.
WorkerJob decodeJob(std::string_view bytes);

std::string encodeProgress(const WorkerProgress& progress);
std::string encodeDone(const WorkerDone& done);

// What the worker said in one record. std::runtime_error for a record that is neither, or one
// whose fields do not read.
struct WorkerReply {
  enum class Kind { kProgress, kDone } kind = Kind::kProgress;
  WorkerProgress progress;
  WorkerDone done;
};
WorkerReply decodeReply(const WorkerRecord& record);

}  // namespace vel::app
