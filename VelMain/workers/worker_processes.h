// The processes a `velora plot -j` run plots with, as its scheduler sees them: each started with
// its job, heard from as bytes until its end, asked to stop. The real ones are child processes of
// this program (child_workers.h); the scheduler's tests drive it with fakes.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vel::app {

using WorkerId = int;

struct WorkerEvent {
  WorkerId worker = 0;
  std::string bytes;  // what it wrote since its last event
  // Its output is over and the process is gone, with what it left behind.
  bool ended = false;
  bool endedCleanly = false;  // it exited with status 0
  std::string endText;        // "ended with status 3", "was killed by signal 11"
};

enum class WorkerSignal {
  kInterrupt,  // stop after the frame being plotted (Ctrl-C)
  kTerminate,  // the same, as a run that is itself ended asks it
};

class WorkerProcesses {
 public:
  virtual ~WorkerProcesses() = default;
  // A new worker, given `job` on its standard input. Nullopt, with the reason in `why`, when none
  // could be started.
  virtual std::optional<WorkerId> start(const std::string& job, std::string& why) = 0;
  // What the workers wrote and which ended within `timeout`, in the order it happened; empty
  // when none stirred. A failure of the waiting itself throws std::system_error: the workers can
  // no longer be heard, and the caller ends them.
  virtual std::vector<WorkerEvent> wait(std::chrono::milliseconds timeout) = 0;
  virtual void signal(WorkerId worker, WorkerSignal signal) = 0;
  // Ends the worker at once, waits for it and removes what it left; no event follows.
  virtual void kill(WorkerId worker) = 0;
  // kill for every worker still running.
  virtual void killAll() = 0;
};

}  // namespace vel::app
