// The scheduler of a -j run against fake workers that say what each test needs: the order a
// serial run prints in, workers that die, write garbage or stop early, starts that fail, a run
// that can no longer hear its workers, and Ctrl-C or SIGTERM passed on.
#include "VelMain/workers/worker_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <sstream>
#include <system_error>

namespace vel::app {
namespace {

WorkerEvent said(WorkerId id, std::string bytes) {
  WorkerEvent e;
  e.worker = id;
  e.bytes = std::move(bytes);
  return e;
}

WorkerEvent ended(WorkerId id, bool cleanly, std::string text) {
  WorkerEvent e;
  e.worker = id;
  e.ended = true;
  e.endedCleanly = cleanly;
  e.endText = std::move(text);
  return e;
}

std::string doneWith(std::size_t position, const std::string& path) {
  return encodeDone({position,
                     DrawingStatus::kPlotted,
                     2,
                     {path + ".pdf"},
                     "out of " + path + "\n",
                     "err of " + path + "\n"});
}

// Workers as scripts: each started worker is given its whole script at once by `behaviour`, and
// `wait` hands out one event at a time, newest worker first, so later drawings finish first.
class FakeWorkers : public WorkerProcesses {
 public:
  using Behaviour = std::function<std::vector<WorkerEvent>(WorkerId, const WorkerJob&)>;

  explicit FakeWorkers(Behaviour behaviour) : behaviour_(std::move(behaviour)) {}

  std::optional<WorkerId> start(const std::string& job, std::string& why) override {
    if (refuseStarts) {
      why = "cannot make a pipe";
      return std::nullopt;
    }
    WorkerId id = nextId_++;
    jobs.push_back(decodeJob(job));
    for (WorkerEvent& e : behaviour_(id, jobs.back())) pending_[id].push_back(std::move(e));
    return id;
  }

  std::vector<WorkerEvent> wait(std::chrono::milliseconds) override {
    if (waitsBeforeFailing-- == 0) throw std::system_error(EBADF, std::generic_category(), "poll");
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      if (it->second.empty()) continue;
      WorkerEvent e = std::move(it->second.front());
      it->second.pop_front();
      return {e};
    }
    ADD_FAILURE() << "waited with no worker left to say anything";
    throw std::system_error(EDEADLK, std::generic_category(), "nothing to wait for");
  }

  // A worker asked to stop finishes what it is saying, then ends as a worker does on Ctrl-C.
  void signal(WorkerId worker, WorkerSignal signal) override {
    signals.push_back({worker, signal});
    auto& queue = pending_[worker];
    if (queue.size() > 1) queue.resize(1);
    if (!queue.empty() && queue.front().ended) queue.clear();
    queue.push_back(ended(worker, true, "ended with status 0"));
  }
  void kill(WorkerId worker) override {
    killed.push_back(worker);
    pending_.erase(worker);
  }
  void killAll() override {
    ++killAllCalls;
    pending_.clear();
  }

  std::vector<WorkerJob> jobs;
  std::vector<std::pair<WorkerId, WorkerSignal>> signals;
  std::vector<WorkerId> killed;
  int killAllCalls = 0;
  bool refuseStarts = false;
  int waitsBeforeFailing = -1;  // -1: never

 private:
  Behaviour behaviour_;
  std::map<WorkerId, std::deque<WorkerEvent>> pending_;
  WorkerId nextId_ = 1;
};

// A worker that plots its whole share.
std::vector<WorkerEvent> plotsItsShare(WorkerId id, const WorkerJob& job) {
  std::vector<WorkerEvent> events;
  for (const WorkerJob::Drawing& d : job.share) {
    events.push_back(said(id, encodeProgress({d.position, 500})));
    events.push_back(said(id, doneWith(d.position, d.argument.path)));
  }
  events.push_back(ended(id, true, "ended with status 0"));
  return events;
}

class WorkerSchedulerTest : public ::testing::Test {
 protected:
  WorkersOutcome run(FakeWorkers& workers, const std::vector<std::vector<std::size_t>>& plan,
                     std::function<StopRequests()> stop = {}) {
    WorkerJob job;
    job.options.PdfMode = 1;
    job.pdfPrinter = "PDF";
    WorkerScheduler scheduler(
        workers, job, all, out, err,
        [&](std::size_t position, const DrawingOutcome&) { endedOrder.push_back(position); },
        {[&](double done, std::size_t) { bar.push_back(done); }, [] {}}, std::move(stop));
    return scheduler.run(plan);
  }

  std::vector<DrawingArgument> all{{"a.dxf", ""}, {"b.dxf", ""}, {"c.dxf", "x/"}, {"d.dxf", ""}};
  std::ostringstream out, err;
  std::vector<std::size_t> endedOrder;
  std::vector<double> bar;
};

TEST_F(WorkerSchedulerTest, MessagesComeInTheSerialRunsOrderWhicheverWorkerFinishesFirst) {
  FakeWorkers workers(plotsItsShare);
  WorkersOutcome outcome = run(workers, {{0, 2}, {1, 3}});

  ASSERT_EQ(workers.jobs.size(), 2u);
  EXPECT_EQ(workers.jobs[0].runSize, 4u);
  EXPECT_EQ(workers.jobs[0].options.PdfMode, 1);
  EXPECT_EQ(workers.jobs[0].pdfPrinter, "PDF");
  ASSERT_EQ(workers.jobs[0].share.size(), 2u);
  EXPECT_EQ(workers.jobs[0].share[1].position, 2u);
  EXPECT_EQ(workers.jobs[0].share[1].argument.subfolder, "x/");

  EXPECT_EQ(endedOrder, (std::vector<std::size_t>{1, 3, 0, 2}));
  EXPECT_EQ(out.str(), "out of a.dxf\nout of b.dxf\nout of c.dxf\nout of d.dxf\n");
  EXPECT_EQ(err.str(), "err of a.dxf\nerr of b.dxf\nerr of c.dxf\nerr of d.dxf\n");
  EXPECT_FALSE(outcome.cancelled);
  ASSERT_EQ(outcome.drawings.size(), 4u);
  for (std::size_t p = 0; p < 4; ++p) {
    EXPECT_EQ(outcome.drawings[p].drawing, all[p].path);
    EXPECT_EQ(outcome.drawings[p].status, DrawingStatus::kPlotted);
    EXPECT_EQ(outcome.drawings[p].outputs, std::vector<std::string>{all[p].path + ".pdf"});
  }
  // The batch bar counts a drawing under way by its share done, and never goes back.
  EXPECT_TRUE(std::find(bar.begin(), bar.end(), 0.5) != bar.end());
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_EQ(bar.back(), 4.0);
}

// A worker's word on how far a drawing has got cannot move the batch bar outside the run.
TEST_F(WorkerSchedulerTest, ProgressOutOfRangeKeepsTheBarWithinTheRun) {
  FakeWorkers workers([](WorkerId id, const WorkerJob& job) {
    std::vector<WorkerEvent> events{said(id, encodeProgress({job.share[0].position, 5000})),
                                    said(id, encodeProgress({job.share[0].position, -300}))};
    std::vector<WorkerEvent> rest = plotsItsShare(id, job);
    events.insert(events.end(), rest.begin(), rest.end());
    return events;
  });
  run(workers, {{0, 1, 2, 3}});
  EXPECT_EQ(*std::max_element(bar.begin(), bar.end()), 4.0);
  EXPECT_EQ(*std::min_element(bar.begin(), bar.end()), 0.0);
}

// The first worker goes wrong on the second drawing of its share; whoever takes the rest
// plots it. The drawing fails saying why, and the run goes on.
TEST_F(WorkerSchedulerTest, AWorkerGoneWrongCostsItsDrawingAndANewWorkerTakesTheRest) {
  struct Case {
    const char* name;
    std::vector<WorkerEvent> afterFirst;  // what worker 1 does after its first drawing
    const char* reason;
    bool killed;  // it had to be ended, being no longer trusted
  } cases[] = {
      {"dies", {ended(1, false, "was killed by signal 11")}, "was killed by signal 11", false},
      {"garbage", {said(1, "hello world\n")}, "wrote what is not a record", true},
      {"garbage done",
       {said(1, encodeRecord({"done", {"1", "x"}}))},
       "2 fields instead of 6",
       true},
      {"out of turn", {said(1, doneWith(2, "c.dxf"))}, "out of turn", true},
      {"cut short",
       {said(1, doneWith(1, "b.dxf").substr(0, 12)), ended(1, false, "ended with status 1")},
       "ended with status 1",
       false},
      {"quits", {ended(1, true, "ended with status 0")}, "ended with status 0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.str(""), err.str(""), endedOrder.clear();
    FakeWorkers workers([&](WorkerId id, const WorkerJob& job) {
      if (id != 1) return plotsItsShare(id, job);
      std::vector<WorkerEvent> events{said(1, doneWith(0, "a.dxf"))};
      events.insert(events.end(), c.afterFirst.begin(), c.afterFirst.end());
      return events;
    });
    WorkersOutcome outcome = run(workers, {{0, 1, 2, 3}});

    ASSERT_EQ(workers.jobs.size(), 2u);
    ASSERT_EQ(workers.jobs[1].share.size(), 2u);
    EXPECT_EQ(workers.jobs[1].share[0].position, 2u);
    EXPECT_EQ(workers.killed, c.killed ? std::vector<WorkerId>{1} : std::vector<WorkerId>{});
    EXPECT_EQ(outcome.drawings[0].status, DrawingStatus::kPlotted);
    EXPECT_EQ(outcome.drawings[1].status, DrawingStatus::kFailed);
    EXPECT_EQ(outcome.drawings[2].status, DrawingStatus::kPlotted);
    EXPECT_EQ(outcome.drawings[3].status, DrawingStatus::kPlotted);
    std::string e = err.str();
    EXPECT_NE(e.find("err of a.dxf\nvelora: b.dxf: the worker process plotting it "),
              std::string::npos)
        << e;
    EXPECT_NE(e.find(c.reason), std::string::npos) << e;
    EXPECT_NE(e.find("the drawing was not plotted to its end\nerr of c.dxf\n"), std::string::npos)
        << e;
  }
}

TEST_F(WorkerSchedulerTest, AShareNoWorkerCouldBeStartedForFailsWithTheReason) {
  FakeWorkers workers(plotsItsShare);
  workers.refuseStarts = true;
  WorkersOutcome outcome = run(workers, {{0, 2}, {1, 3}});
  for (const DrawingOutcome& d : outcome.drawings) EXPECT_EQ(d.status, DrawingStatus::kFailed);
  EXPECT_EQ(err.str(),
            "velora: a.dxf: cannot make a pipe\nvelora: b.dxf: cannot make a pipe\n"
            "velora: c.dxf: cannot make a pipe\nvelora: d.dxf: cannot make a pipe\n");
}

// A failure of the waiting itself: the workers are ended (and their folders go with them), every
// drawing not yet over fails saying why, and the run ends instead of spinning.
TEST_F(WorkerSchedulerTest, ARunThatCanNoLongerHearItsWorkersEndsThem) {
  FakeWorkers workers(plotsItsShare);
  workers.waitsBeforeFailing = 3;
  WorkersOutcome outcome = run(workers, {{0, 2}, {1, 3}});
  EXPECT_EQ(workers.killAllCalls, 1);
  std::size_t plotted = 0;
  for (const DrawingOutcome& d : outcome.drawings)
    plotted += d.status == DrawingStatus::kPlotted ? 1 : 0;
  EXPECT_EQ(plotted, 1u);
  for (const DrawingOutcome& d : outcome.drawings) {
    if (d.status != DrawingStatus::kPlotted) {
      EXPECT_EQ(d.status, DrawingStatus::kFailed) << d.drawing;
    }
  }
  EXPECT_NE(err.str().find("the run could no longer hear its worker processes (poll: "),
            std::string::npos)
      << err.str();
}

// Ctrl-C or SIGTERM once the first drawing is over: every worker is told once, each stops after
// what it is plotting, and what no worker reached is "not reached", not failed.
TEST_F(WorkerSchedulerTest, StopRequestsArePassedOnOnceAndTheRestIsNotReached) {
  struct Case {
    StopRequests asked;
    WorkerSignal sent;
    bool toldOnTheTerminal;
  } cases[] = {{{true, false}, WorkerSignal::kInterrupt, true},
               {{false, true}, WorkerSignal::kTerminate, false}};
  for (const Case& c : cases) {
    err.str(""), endedOrder.clear();
    FakeWorkers workers(plotsItsShare);
    WorkersOutcome outcome = run(workers, {{0, 2}, {1, 3}},
                                 [&] { return endedOrder.empty() ? StopRequests{} : c.asked; });
    EXPECT_TRUE(outcome.cancelled);
    ASSERT_EQ(workers.signals.size(), 2u);
    for (const auto& [id, sent] : workers.signals) EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(workers.jobs.size(), 2u) << "no worker is started once the run is stopping";
    std::size_t notReached = 0;
    for (const DrawingOutcome& d : outcome.drawings) {
      EXPECT_NE(d.status, DrawingStatus::kFailed) << d.drawing;
      notReached += d.status == DrawingStatus::kNotReached ? 1 : 0;
    }
    EXPECT_GE(notReached, 1u);
    EXPECT_EQ(
        err.str().find("velora: stopping after the frame being plotted\n") != std::string::npos,
        c.toldOnTheTerminal)
        << err.str();
  }
}

}  // namespace
}  // namespace vel::app
