// Workers as child processes of this program: each started from `program` with `arguments`, its
// job on a pipe to its stdin, its records read from a pipe on its stdout, and a temporary folder
// of its own as its TMP, removed when it ends. A worker never outlives this process: it is sent
// SIGTERM when its parent dies, and whatever is still running when this object goes is killed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "VelMain/workers/worker_processes.h"

namespace vel::app {

class ChildWorkers : public WorkerProcesses {
 public:
  ChildWorkers(std::string program, std::vector<std::string> arguments);
  ~ChildWorkers() override;
  ChildWorkers(const ChildWorkers&) = delete;
  ChildWorkers& operator=(const ChildWorkers&) = delete;

  std::optional<WorkerId> start(const std::string& job, std::string& why) override;
  std::vector<WorkerEvent> wait(std::chrono::milliseconds timeout) override;
  void signal(WorkerId worker, WorkerSignal signal) override;
  void kill(WorkerId worker) override;
  void killAll() override;

 private:
  struct Child {
    pid_t pid = -1;
    int output = -1;  // the read end of its stdout
    std::filesystem::path tmp;
  };
  // Closes its output, waits for it and removes its folder; the wait status.
  int reap(Child& child);

  std::string program_;
  std::vector<std::string> arguments_;
  std::map<WorkerId, Child> children_;
  WorkerId nextId_ = 1;
};

}  // namespace vel::app
