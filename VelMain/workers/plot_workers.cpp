#include "VelMain/workers/plot_workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "VelMain/interrupt_request.h"
#include "VelMain/terminal/terminal_picture.h"
#include "VelMain/workers/descriptor_io.h"
#include "VelMain/workers/worker_records.h"
#include "vel/velcore.h"

extern char** environ;

namespace vel::app {
namespace {

namespace fs = std::filesystem;

struct Finished {
  DrawingOutcome outcome;
  std::string outText, errText;
};

struct Worker {
  pid_t pid = -1;
  int fromWorker = -1;
  fs::path tmp;
  std::vector<std::size_t> share;  // positions in the order it plots them
  std::size_t done = 0;            // how many of the share it has reported
  double current = 0;              // how far the drawing it is plotting has got
  WorkerRecordReader reader;
};

std::string describeEnd(int status) {
  if (WIFSIGNALED(status)) return fmt::format("was killed by signal {}", WTERMSIG(status));
  return fmt::format("ended with status {}", WEXITSTATUS(status));
}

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

class WorkerRun {
 public:
  WorkerRun(const WorkerLaunch& launch, const std::vector<DrawingArgument>& all, std::ostream& out,
            std::ostream& err, const std::function<void(std::size_t, const DrawingOutcome&)>& ended)
      : ended_(ended),
        launch_(launch),
        all_(all),
        out_(out),
        err_(err),
        finished_(all.size()),
        line_(err, launch.showProgress, all.size()) {}

  WorkersOutcome run(const std::vector<std::vector<std::size_t>>& plan) {
    for (const auto& share : plan) start(share);
    while (!workers_.empty()) {
      passOnSignals();
      std::vector<pollfd> fds;
      for (const Worker& w : workers_) fds.push_back({w.fromWorker, POLLIN, 0});
      int ready = ::poll(fds.data(), fds.size(), 250);
      if (ready < 0 && errno != EINTR) break;
      // Backwards, so that a worker's end (which may start another) leaves the rest in place.
      for (std::size_t i = fds.size(); i-- > 0;)
        if (ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) readFrom(i);
      line_.redraw(progress(), finishedCount_);
    }
    printInOrder(true);
    line_.endLine();
    WorkersOutcome result;
    result.cancelled = cancelled_;
    for (std::size_t p = 0; p < all_.size(); ++p) {
      if (finished_[p]) {
        result.drawings.push_back(std::move(finished_[p]->outcome));
      } else {
        DrawingOutcome notReached;
        notReached.drawing = all_[p].path;
        result.drawings.push_back(notReached);
      }
    }
    return result;
  }

 private:
  void start(std::vector<std::size_t> share) {
    Worker w;
    w.share = std::move(share);
    const char* base = std::getenv("TMP");
    std::string pattern =
        (fs::path(base && *base ? base : "/tmp") / "velora-worker-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      failUnstarted(w, fmt::format("cannot create a temporary folder in {}: {}",
                                   fs::path(pattern).parent_path().string(), std::strerror(errno)));
      return;
    }
    w.tmp = pattern;
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
      failUnstarted(w, "cannot make a pipe");
      return;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
      ::close(toChild[0]), ::close(toChild[1]);
      failUnstarted(w, "cannot make a pipe");
      return;
    }
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<std::string> argvText{launch_.program};
    argvText.insert(argvText.end(), launch_.arguments.begin(), launch_.arguments.end());
    argvText.push_back("--");
    argvText.push_back("-");
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "TMP=", 4) != 0) envText.emplace_back(*e);
    envText.push_back("TMP=" + w.tmp.string());
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const char execFailed[] = "velora: cannot start a worker process\n";

    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(toChild[0], STDIN_FILENO);
      ::dup2(fromChild[1], STDOUT_FILENO);
      // A worker never outlives the run it belongs to.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
      ::signal(SIGPIPE, SIG_DFL);
      ::execve(argv[0], argv.data(), envp.data());
      ssize_t ignored = ::write(STDERR_FILENO, execFailed, sizeof execFailed - 1);
      (void)ignored;
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (pid < 0) {
      ::close(toChild[1]), ::close(fromChild[0]);
      failUnstarted(w, "cannot start a worker process");
      return;
    }
    w.pid = pid;
    w.fromWorker = fromChild[0];
    std::string list = encodeRecord({"run", {std::to_string(all_.size())}});
    for (std::size_t p : w.share)
      list += encodeRecord({"drawing", {std::to_string(p), all_[p].path, all_[p].subfolder}});
    // A worker that dies before reading its list is found when its output ends.
    writeAll(toChild[1], list);
    ::close(toChild[1]);
    if (cancelAsked_) ::kill(pid, SIGINT);
    workers_.push_back(std::move(w));
  }

  // A share no worker could be started for: its drawings fail, each saying why.
  void failUnstarted(Worker& w, const std::string& why) {
    if (!w.tmp.empty()) {
      std::error_code ignored;
      fs::remove_all(w.tmp, ignored);
    }
    for (std::size_t p : w.share) fail(p, why);
  }

  void fail(std::size_t position, const std::string& why) {
    Finished f;
    f.outcome.drawing = all_[position].path;
    f.outcome.status = DrawingStatus::kFailed;
    f.errText = fmt::format("velora: {}: {}\n", all_[position].path, why);
    finish(position, std::move(f));
  }

  void finish(std::size_t position, Finished f) {
    if (finished_[position]) return;
    finished_[position] = std::move(f);
    ++finishedCount_;
    if (ended_) ended_(position, finished_[position]->outcome);
    printInOrder(false);
  }

  void readFrom(std::size_t index) {
    Worker& w = workers_[index];
    char buffer[65536];
    ssize_t n = ::read(w.fromWorker, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return;
    if (n > 0) {
      w.reader.add(std::string_view(buffer, static_cast<std::size_t>(n)));
      try {
        while (std::optional<WorkerRecord> r = w.reader.next()) take(w, *r);
        return;
      } catch (const std::exception&) {
        // A worker that writes garbage is not trusted with the rest of its share.
        ::kill(w.pid, SIGKILL);
      }
    }
    end(index);
  }

  void take(Worker& w, const WorkerRecord& r) {
    if (r.kind == "progress" && r.fields.size() == 2) {
      w.current = std::stod(r.fields[1]) / 1000;
      return;
    }
    if (r.kind != "done" || r.fields.size() != 6) throw std::runtime_error("unknown record");
    std::size_t position = std::stoul(r.fields[0]);
    if (w.done >= w.share.size() || w.share[w.done] != position)
      throw std::runtime_error("a drawing out of turn");
    Finished f;
    f.outcome.drawing = all_[position].path;
    int status = std::stoi(r.fields[1]);
    f.outcome.status = status == static_cast<int>(DrawingStatus::kPlotted) ? DrawingStatus::kPlotted
                                                                           : DrawingStatus::kFailed;
    f.outcome.frames = std::stol(r.fields[2]);
    for (std::size_t at = 0; at < r.fields[3].size();) {
      std::size_t end = r.fields[3].find('\0', at);
      f.outcome.outputs.push_back(r.fields[3].substr(at, end - at));
      at = end + 1;
    }
    f.outText = r.fields[4];
    f.errText = r.fields[5];
    ++w.done;
    w.current = 0;
    finish(position, std::move(f));
  }

  // The worker's output ended: it is gone, or going. What it did not report of its share is
  // either not reached (it stopped on Ctrl-C) or, when it died, the drawing it was plotting is
  // failed and a new worker takes the rest.
  void end(std::size_t index) {
    Worker w = std::move(workers_[index]);
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(index));
    ::close(w.fromWorker);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ignored;
    fs::remove_all(w.tmp, ignored);
    if (w.done >= w.share.size()) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && cancelAsked_) return;
    fail(w.share[w.done],
         fmt::format("the worker process plotting it {}; the drawing was not plotted to its end",
                     describeEnd(status)));
    std::vector<std::size_t> rest(w.share.begin() + static_cast<std::ptrdiff_t>(w.done) + 1,
                                  w.share.end());
    if (!rest.empty() && !cancelAsked_) start(std::move(rest));
  }

  void passOnSignals() {
    if (interruptAsked() && !cancelAsked_) {
      cancelAsked_ = cancelled_ = true;
      line_.endLine();
      fmt::print(err_, "velora: stopping after the frame being plotted\n");
      for (const Worker& w : workers_) ::kill(w.pid, SIGINT);
    }
    if (terminationAsked() && !terminateSent_) {
      terminateSent_ = cancelAsked_ = cancelled_ = true;
      for (const Worker& w : workers_) ::kill(w.pid, SIGTERM);
    }
  }

  double progress() const {
    double done = static_cast<double>(finishedCount_);
    for (const Worker& w : workers_) done += w.current;
    return done;
  }

  // Each drawing's messages once every drawing before it has printed its own; at the end, those
  // still held back behind drawings that were never reached.
  void printInOrder(bool atEnd) {
    while (nextToPrint_ < all_.size()) {
      if (!finished_[nextToPrint_]) {
        if (!atEnd) return;
        ++nextToPrint_;
        continue;
      }
      Finished& f = *finished_[nextToPrint_++];
      if (f.outText.empty() && f.errText.empty()) continue;
      line_.endLine();
      err_ << f.errText;
      err_.flush();
      out_ << f.outText;
      out_.flush();
    }
  }

  const std::function<void(std::size_t, const DrawingOutcome&)>& ended_;
  const WorkerLaunch& launch_;
  const std::vector<DrawingArgument>& all_;
  std::ostream& out_;
  std::ostream& err_;
  std::vector<std::optional<Finished>> finished_;
  std::size_t finishedCount_ = 0;
  std::size_t nextToPrint_ = 0;
  std::vector<Worker> workers_;
  bool cancelAsked_ = false, cancelled_ = false, terminateSent_ = false;
  BatchLine line_;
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
    const WorkerLaunch& launch, const std::vector<DrawingArgument>& all,
    const std::vector<std::vector<std::size_t>>& plan, std::ostream& out, std::ostream& err,
    const std::function<void(std::size_t position, const DrawingOutcome&)>& ended) {
  IgnoreBrokenPipes pipes;
  InterruptAsksToCancel interrupt(true);
  return WorkerRun(launch, all, out, err, ended).run(plan);
}

}  // namespace vel::app
