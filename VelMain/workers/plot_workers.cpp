#include "VelMain/workers/plot_workers.h"

#include <unistd.h>

#include <csignal>

#include "VelMain/interrupt_request.h"
#include "VelMain/terminal/progress_view.h"
#include "VelMain/workers/child_workers.h"

namespace vel::app {
namespace {

// While workers run, a pipe to one that has died must be an error to handle, not the end.
class IgnoreBrokenPipes {
 public:
  IgnoreBrokenPipes() : previous_(std::signal(SIGPIPE, SIG_IGN)) {}
  ~IgnoreBrokenPipes() { std::signal(SIGPIPE, previous_ == SIG_ERR ? SIG_DFL : previous_); }
  IgnoreBrokenPipes(const IgnoreBrokenPipes&) = delete;
  IgnoreBrokenPipes& operator=(const IgnoreBrokenPipes&) = delete;

 private:
  void (*previous_)(int);
};

}  // namespace

WorkersOutcome plotInWorkers(
    const WorkerLaunch& launch, const WorkerJob& job, const std::vector<DrawingArgument>& all,
    const std::vector<std::vector<std::size_t>>& plan, std::ostream& out, std::ostream& err,
    const std::function<void(std::size_t position, const DrawingOutcome&)>& ended) {
  IgnoreBrokenPipes pipes;
  InterruptAsksToCancel interrupt(true);
  // The job comes on stdin; "-" stands in for the drawings the command line requires.
  ChildWorkers workers(launch.program, {"plot", "--worker", "--", "-"});
  ProgressView progress(err, launch.showProgress, barStyleFor(STDERR_FILENO));
  RunView view{[&](double done, std::size_t finished) {
                 progress.redrawWorkers(done, finished, all.size());
               },
               [&] { progress.endLine(); }};
  WorkerScheduler scheduler(workers, job, all, out, err, ended, view, [] {
    return StopRequests{interruptAsked(), terminationAsked()};
  });
  return scheduler.run(plan);
}

}  // namespace vel::app
