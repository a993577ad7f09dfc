// Workers as real child processes, played by small shell scripts: the job arrives on stdin, what
// they write and how they end come back as events, and nothing of theirs is left behind however
// they go.
#include "VelMain/workers/child_workers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "scratch_folder.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

class ChildWorkersTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("TMP", tmp.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("TMP"); }

  // Events until `done` says enough, or a minute.
  void waitFor(ChildWorkers& workers, const std::function<bool()>& done) {
    for (int i = 0; i < 240 && !done(); ++i)
      for (WorkerEvent& e : workers.wait(std::chrono::milliseconds(250))) {
        said[e.worker] += e.bytes;
        if (e.ended) ends[e.worker] = e;
      }
    ASSERT_TRUE(done());
  }

  vel::testing::ScratchFolder tmp{"velora-child-workers"};
  std::map<WorkerId, std::string> said;
  std::map<WorkerId, WorkerEvent> ends;
};

TEST_F(ChildWorkersTest, TheJobGoesInWhatTheWorkerWritesAndHowItEndedComeBack) {
  ChildWorkers workers("/bin/sh", {"-c", "cat; printf ' in %s' \"$TMP\"; exit 3"});
  std::string why;
  std::optional<WorkerId> id = workers.start("the job", why);
  ASSERT_TRUE(id) << why;
  waitFor(workers, [&] { return ends.count(*id) > 0; });
  ASSERT_TRUE(said[*id].starts_with("the job in " + tmp.path().string() + "/velora-worker-"))
      << said[*id];
  EXPECT_FALSE(ends[*id].endedCleanly);
  EXPECT_EQ(ends[*id].endText, "ended with status 3");
  EXPECT_TRUE(fs::is_empty(tmp.path())) << "the worker's folder outlived it";
}

// What the run does when it can no longer hear its workers, and whenever it goes: every worker
// ends at once, is waited for, and its folder goes.
TEST_F(ChildWorkersTest, KillAllEndsEveryWorkerAndRemovesItsFolder) {
  ChildWorkers workers("/bin/sh", {"-c", "cat >/dev/null; printf ready; exec sleep 60"});
  std::string why;
  std::optional<WorkerId> first = workers.start("", why), second = workers.start("", why);
  ASSERT_TRUE(first && second) << why;
  waitFor(workers, [&] { return said[*first] == "ready" && said[*second] == "ready"; });
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 2);

  workers.killAll();
  EXPECT_TRUE(fs::is_empty(tmp.path()));
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD) << "a worker was not waited for";
  EXPECT_TRUE(workers.wait(std::chrono::milliseconds(0)).empty());
}

TEST_F(ChildWorkersTest, AFolderThatCannotBeMadeIsTheReasonNoWorkerStarted) {
  ::setenv("TMP", (tmp / "missing").c_str(), 1);
  ChildWorkers workers("/bin/true", {});
  std::string why;
  EXPECT_FALSE(workers.start("", why));
  EXPECT_NE(why.find("cannot create a temporary folder in " + (tmp / "missing").string()),
            std::string::npos)
      << why;
}

}  // namespace
}  // namespace vel::app
