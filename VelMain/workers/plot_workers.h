// `velora plot -j N`: the drawings plotted by worker processes (plot_worker.h), each started from
// this program with the run's options and a temporary folder of its own, while this process shows
// the bars of the whole batch and prints every drawing's messages in the order of a serial run.
// A worker that dies costs the drawing it was plotting, which is reported as failed; a new worker
// takes the rest of its share. Ctrl-C and SIGTERM are passed on: each worker stops after its
// current frame and removes its temporary files, as a run in one process does.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/drawing_arguments.h"
#include "VelMain/plot/plot_report.h"

namespace vel::app {

struct WorkerLaunch {
  std::string program;                 // this program, /proc/self/exe
  std::vector<std::string> arguments;  // after the program name, up to the drawings
  bool showProgress = false;
};

struct WorkersOutcome {
  std::vector<DrawingOutcome> drawings;  // one per drawing of the run, by position
  bool cancelled = false;
};

// `plan` as planWorkers makes it. Messages of each drawing go to `out` and `err` once every
// drawing before it is over; `ended` is told each drawing's outcome as soon as it is known.
WorkersOutcome plotInWorkers(
    const WorkerLaunch& launch, const std::vector<DrawingArgument>& all,
    const std::vector<std::vector<std::size_t>>& plan, std::ostream& out, std::ostream& err,
    const std::function<void(std::size_t position, const DrawingOutcome&)>& ended = {});

}  // namespace vel::app
