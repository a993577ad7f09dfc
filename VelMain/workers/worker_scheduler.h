// Which worker plots what while a `velora plot -j` run goes on, and what the run makes of their
// answers: each share of the plan is given to a worker; a worker that dies costs the drawing it
// was plotting, which fails with the reason, and a new worker takes the rest of its share; one
// that writes what is not a record is ended, its drawing fails saying so, and a new worker takes
// the rest. Each drawing's messages are printed once every drawing before it has printed its own,
// as a serial run prints them. Ctrl-C and SIGTERM are passed on to every worker; a run that can
// no longer hear its workers ends them and fails every drawing still to come.
//
// Nothing here touches a process: the workers are what WorkerProcesses makes them.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "VelMain/drawing_arguments.h"
#include "VelMain/plot/plot_report.h"
#include "VelMain/workers/worker_contract.h"
#include "VelMain/workers/worker_processes.h"
#include "VelMain/workers/worker_records.h"

namespace vel::app {

struct WorkersOutcome {
  std::vector<DrawingOutcome> drawings;  // one per drawing of the run, by position
  bool cancelled = false;
};

struct StopRequests {
  bool interrupt = false;  // Ctrl-C
  bool terminate = false;  // SIGTERM
};

// How the run shows itself while it goes; either may be empty.
struct RunView {
  // `drawingsDone` counts finished drawings whole and the ones being plotted by their share done.
  std::function<void(double drawingsDone, std::size_t finished)> redraw;
  // Ends the line redraw drew on, before a message is printed.
  std::function<void()> endLine;
};

class WorkerScheduler {
 public:
  // `job` is what every worker plots with; its share is filled per worker. `all` is the whole
  // run. `ended` is told each drawing's outcome as soon as it is known.
  WorkerScheduler(WorkerProcesses& processes, WorkerJob job,
                  const std::vector<DrawingArgument>& all, std::ostream& out, std::ostream& err,
                  std::function<void(std::size_t position, const DrawingOutcome&)> ended,
                  RunView view, std::function<StopRequests()> stopRequests);

  // `plan` as planWorkers makes it.
  WorkersOutcome run(const std::vector<std::vector<std::size_t>>& plan);

 private:
  struct Running {
    WorkerId id = 0;
    std::vector<std::size_t> share;  // positions in the order it plots them
    std::size_t done = 0;            // how many of the share it has reported
    double current = 0;              // how far the drawing it is plotting has got
    WorkerRecordReader reader;
  };
  struct Finished {
    DrawingOutcome outcome;
    std::string outText, errText;
  };

  void start(std::vector<std::size_t> share);
  void hear(const WorkerEvent& event);
  void take(Running& worker, const WorkerRecord& record);
  // The worker is gone: the drawing it was plotting fails with `why`, unless it stopped as asked;
  // a new worker takes the rest unless the run is stopping.
  void lose(std::size_t index, bool stoppedAsAsked, const std::string& why);
  void fail(std::size_t position, const std::string& why);
  void finish(std::size_t position, Finished finished);
  void passOnStopRequests();
  void loseEveryWorker(const std::string& why);
  double progress() const;
  void printInOrder(bool atEnd);
  void endLine();

  WorkerProcesses& processes_;
  WorkerJob job_;
  const std::vector<DrawingArgument>& all_;
  std::ostream& out_;
  std::ostream& err_;
  std::function<void(std::size_t, const DrawingOutcome&)> ended_;
  RunView view_;
  std::function<StopRequests()> stopRequests_;
  std::vector<std::optional<Finished>> finished_;
  std::size_t finishedCount_ = 0;
  std::size_t nextToPrint_ = 0;
  std::vector<Running> running_;
  bool cancelAsked_ = false, terminateSent_ = false;
};

}  // namespace vel::app
