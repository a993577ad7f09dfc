#include "VelMain/workers/plot_workers.h"

#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <ostream>

#include "VelMain/interrupt_request.h"
#include "VelMain/terminal/terminal_picture.h"
#include "VelMain/workers/child_workers.h"
#include "vel/velcore.h"

namespace vel::app {
namespace {

// The bar of the whole batch, the drawings finished and the time since the start, as one line
// redrawn in place.
class BatchLine {
 public:
  BatchLine(std::ostream& err, bool draw, std::size_t total)
      : err_(err), draw_(draw), total_(total) {
    if (draw_) {
      auto picture = std::make_shared<TerminalPicture>(24, discard_, barStyleFor(STDERR_FILENO));
      terminal_ = picture;
      bar_ = picture;
    }
  }
  void redraw(double doneDrawings, std::size_t finished) {
    if (!draw_ || total_ == 0) return;
    DrawProcEx(bar_, static_cast<Single>(doneDrawings / static_cast<double>(total_)), 0, nullptr);
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
    fmt::print(err_, "\rall {} {} of {} drawings  elapsed {} ", terminal_->render(), finished,
               total_, TimeConvert(static_cast<Long>(seconds.count())));
    err_.flush();
    shown_ = true;
  }
  void endLine() {
    if (shown_) fmt::print(err_, "\n");
    shown_ = false;
  }

 private:
  std::ostream& err_;
  std::ostream discard_{nullptr};
  bool draw_;
  std::size_t total_;
  bool shown_ = false;
  std::shared_ptr<TerminalPicture> terminal_;
  core::PictureBoxRef bar_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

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
  BatchLine line(err, launch.showProgress, all.size());
  RunView view{[&](double done, std::size_t finished) { line.redraw(done, finished); },
               [&] { line.endLine(); }};
  WorkerScheduler scheduler(workers, job, all, out, err, ended, view, [] {
    return StopRequests{interruptAsked(), terminationAsked()};
  });
  return scheduler.run(plan);
}

}  // namespace vel::app
