// `velora plot -j N`: the drawings plotted by worker processes (plot_worker.h), each started from
// this program with the run's job and a temporary folder of its own, while this process shows
// the bar of the whole batch and prints every drawing's messages in the order of a serial run
// (worker_scheduler.h). Ctrl-C and SIGTERM are passed on: each worker stops after its current
// frame and removes its temporary files, as a run in one process does.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/drawing_arguments.h"
#include "VelMain/plot/plot_report.h"
#include "VelMain/workers/worker_contract.h"
#include "VelMain/workers/worker_scheduler.h"

namespace vel::app {

struct WorkerLaunch {
  std::string program;  // this program, /proc/self/exe
  bool showProgress = false;
};

// `plan` as planWorkers makes it. Messages of each drawing go to `out` and `err` once every
// drawing before it is over; `ended` is told each drawing's outcome as soon as it is known.
WorkersOutcome plotInWorkers(
    const WorkerLaunch& launch, const WorkerJob& job, const std::vector<DrawingArgument>& all,
    const std::vector<std::vector<std::size_t>>& plan, std::ostream& out, std::ostream& err,
    const std::function<void(std::size_t position, const DrawingOutcome&)>& ended = {});

}  // namespace vel::app
