/*
 * Starts one worker per share of the plan, then waits on them in steps of at most 250 ms, decoding
 * each worker's bytes into records until none is running. Every drawing's outcome is stored once
 * in finished_, whether a worker reported it or the scheduler failed it. Its messages print once
 * every drawing before it has printed. A worker that dies or writes garbage fails the drawing it
 * was on, and the rest of its share goes to a new worker unless the run is cancelled.
 */
#include "VelMain/workers/worker_scheduler.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <system_error>

namespace vel::app {
namespace {

constexpr std::chrono::milliseconds kRedrawEvery{250};

}  // namespace

WorkerScheduler::WorkerScheduler(
    WorkerProcesses& processes, WorkerJob job, const std::vector<DrawingArgument>& all,
    std::ostream& out, std::ostream& err,
    std::function<void(std::size_t position, const DrawingOutcome&)> ended, RunView view,
    std::function<StopRequests()> stopRequests)
    : processes_(processes),
      job_(std::move(job)),
      all_(all),
      out_(out),
      err_(err),
      ended_(std::move(ended)),
      view_(std::move(view)),
      stopRequests_(std::move(stopRequests)),
      finished_(all.size()) {
  // start appends each worker's own share to a copy of this job, so the template holds none, and
  // positions count in the whole run.
  job_.runSize = all.size();
  job_.share.clear();
}

WorkersOutcome WorkerScheduler::run(const std::vector<std::vector<std::size_t>>& plan) {
  for (const auto& share : plan) start(share);
  while (!running_.empty()) {
    passOnStopRequests();
    std::vector<WorkerEvent> events;
    try {
      // Waiting at most kRedrawEvery means stop requests are checked and the bar redrawn at least
      // that often, even while no worker writes.
      events = processes_.wait(kRedrawEvery);
    } catch (const std::system_error& e) {
      loseEveryWorker(fmt::format(
          "the run could no longer hear its worker processes ({}); the drawing was not plotted",
          e.what()));
      break;
    }
    for (const WorkerEvent& event : events) hear(event);
    if (view_.redraw) view_.redraw(progress(), finishedCount_);
  }
  // Messages still held back behind drawings never reached are printed now, before the outcomes
  // are gathered.
  printInOrder(true);
  endLine();
  WorkersOutcome result;
  result.cancelled = cancelAsked_;
  for (std::size_t p = 0; p < all_.size(); ++p) {
    if (finished_[p]) {
      result.drawings.push_back(std::move(finished_[p]->outcome));
    } else {
      // A drawing that no worker finished and none failed gets an outcome with only its path.
      DrawingOutcome notReached;
      notReached.drawing = all_[p].path;
      result.drawings.push_back(notReached);
    }
  }
  return result;
}

void WorkerScheduler::start(std::vector<std::size_t> share) {
  WorkerJob job = job_;
  for (std::size_t p : share) job.share.push_back({p, all_[p]});
  std::string why;
  std::optional<WorkerId> id = processes_.start(encodeJob(job), why);
  // A share no worker could be started for: its drawings fail, each saying why.
  if (!id) {
    for (std::size_t p : share) fail(p, why);
    return;
  }
  Running worker;
  worker.id = *id;
  worker.share = std::move(share);
  running_.push_back(std::move(worker));
  if (cancelAsked_) processes_.signal(*id, WorkerSignal::kInterrupt);
}

void WorkerScheduler::hear(const WorkerEvent& event) {
  std::size_t index = 0;
  while (index < running_.size() && running_[index].id != event.worker) ++index;
  if (index == running_.size()) return;
  Running& worker = running_[index];
  // Bytes are taken before the end is handled, so records written just before a worker exited
  // still count.
  if (!event.bytes.empty()) {
    worker.reader.add(event.bytes);
    try {
      while (std::optional<WorkerRecord> r = worker.reader.next()) take(worker, *r);
    } catch (const std::exception& e) {
      // A worker that writes garbage is not trusted with the rest of its share.
      processes_.kill(worker.id);
      lose(index, false,
           fmt::format("the worker process plotting it wrote what is not a record ({}); the "
                       "drawing was not plotted to its end",
                       e.what()));
      return;
    }
  }
  // A clean exit after a cancel is a stop as asked and fails nothing; any other end fails the
  // drawing it was on.
  if (event.ended)
    lose(index, event.endedCleanly && cancelAsked_,
         fmt::format("the worker process plotting it {}; the drawing was not plotted to its end",
                     event.endText));
}

void WorkerScheduler::take(Running& worker, const WorkerRecord& record) {
  WorkerReply reply = decodeReply(record);
  if (reply.kind == WorkerReply::Kind::kProgress) {
    // The batch bar must stay between the drawings finished and the next, whatever a worker says.
    worker.current = std::clamp(reply.progress.perMille / 1000.0, 0.0, 1.0);
    return;
  }
  WorkerDone& done = reply.done;
  // Done records must come in share order: worker.done indexes the next drawing expected, so any
  // other position is garbage, and hear then kills the worker.
  if (worker.done >= worker.share.size() || worker.share[worker.done] != done.position)
    throw std::runtime_error("a drawing out of turn");
  Finished f;
  f.outcome.drawing = all_[done.position].path;
  // Any reported status other than kPlotted counts as failed.
  f.outcome.status =
      done.status == DrawingStatus::kPlotted ? DrawingStatus::kPlotted : DrawingStatus::kFailed;
  f.outcome.frames = done.frames;
  f.outcome.outputs = std::move(done.outputs);
  f.outText = std::move(done.outText);
  f.errText = std::move(done.errText);
  ++worker.done;
  worker.current = 0;
  finish(done.position, std::move(f));
}

void WorkerScheduler::lose(std::size_t index, bool stoppedAsAsked, const std::string& why) {
  Running worker = std::move(running_[index]);
  running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
  // Nothing fails when the whole share was done or the worker stopped as asked. Otherwise only its
  // current drawing fails, and the drawings after it go to a new worker unless cancelled.
  if (worker.done >= worker.share.size() || stoppedAsAsked) return;
  fail(worker.share[worker.done], why);
  std::vector<std::size_t> rest(worker.share.begin() + static_cast<std::ptrdiff_t>(worker.done) + 1,
                                worker.share.end());
  if (!rest.empty() && !cancelAsked_) start(std::move(rest));
}

void WorkerScheduler::loseEveryWorker(const std::string& why) {
  processes_.killAll();
  // Every drawing not yet done, the current one included, fails with the same reason, since no
  // worker is left to plot it.
  std::vector<Running> lost = std::move(running_);
  running_.clear();
  for (const Running& worker : lost)
    for (std::size_t i = worker.done; i < worker.share.size(); ++i) fail(worker.share[i], why);
}

void WorkerScheduler::fail(std::size_t position, const std::string& why) {
  Finished f;
  f.outcome.drawing = all_[position].path;
  f.outcome.status = DrawingStatus::kFailed;
  f.errText = fmt::format("velora: {}: {}\n", all_[position].path, why);
  finish(position, std::move(f));
}

void WorkerScheduler::finish(std::size_t position, Finished f) {
  // The first outcome for a position wins, so a later report or failure for it changes neither the
  // count nor what is printed.
  if (finished_[position]) return;
  finished_[position] = std::move(f);
  ++finishedCount_;
  if (ended_) ended_(position, finished_[position]->outcome);
  printInOrder(false);
}

void WorkerScheduler::passOnStopRequests() {
  StopRequests asked = stopRequests_ ? stopRequests_() : StopRequests{};
  if (asked.interrupt && !cancelAsked_) {
    cancelAsked_ = true;
    endLine();
    fmt::print(err_, "velora: stopping after the frame being plotted\n");
    for (const Running& w : running_) processes_.signal(w.id, WorkerSignal::kInterrupt);
  }
  if (asked.terminate && !terminateSent_) {
    // Terminate also counts as a cancel, so lost workers are not restarted, but it prints nothing.
    terminateSent_ = cancelAsked_ = true;
    for (const Running& w : running_) processes_.signal(w.id, WorkerSignal::kTerminate);
  }
}

double WorkerScheduler::progress() const {
  // Whole drawings finished plus each running worker's fraction: 3 finished and workers at 0.5 and
  // 0.25 give 3.75.
  double done = static_cast<double>(finishedCount_);
  for (const Running& w : running_) done += w.current;
  return done;
}

// Each drawing's messages once every drawing before it has printed its own; at the end, those
// still held back behind drawings that were never reached.
void WorkerScheduler::printInOrder(bool atEnd) {
  while (nextToPrint_ < all_.size()) {
    if (!finished_[nextToPrint_]) {
      // Before the end, an unfinished drawing holds back every drawing after it; at the end it is
      // skipped.
      if (!atEnd) return;
      ++nextToPrint_;
      continue;
    }
    Finished& f = *finished_[nextToPrint_++];
    if (f.outText.empty() && f.errText.empty()) continue;
    // The bar's line is ended first so messages do not land on it; error text prints before output
    // text.
    endLine();
    err_ << f.errText;
    err_.flush();
    out_ << f.outText;
    out_.flush();
  }
}

void WorkerScheduler::endLine() {
  if (view_.endLine) view_.endLine();
}

}  // namespace vel::app
