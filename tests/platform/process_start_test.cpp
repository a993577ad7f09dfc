#include "vel/platform/process_start.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <filesystem>

#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

TEST(StartProgram, TheRestOfTheLineIsOneArgument) {
  auto dir = vel::testing::makeScratchFolder("velora-start");
  auto file = dir / "a name with blanks";
  pid_t pid = startProgram(u"touch " + fromUtf8(file.string()), window_style::kMinimizedFocus);
  ASSERT_GT(pid, 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove_all(dir);
}

TEST(StartProgram, MissingProgramOrEmptyLineFails) {
  try {
    startProgram(u"no-such-program-velora /tmp/x", window_style::kMinimizedFocus);
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kFileNotFound);
  }
  EXPECT_THROW(startProgram(u"", window_style::kHide), Failure);
}

bool running(pid_t pid) {
  return ::kill(pid, 0) == 0;
}

// A program that waits is ended after the grace and reaped; one that ends by itself within it is
// only reaped; a pid that is not ours is left alone.
TEST(EndProgram, EndsWhatIsStillRunningAndReapsWhatEnded) {
  using namespace std::chrono_literals;
  pid_t sleeper = startProgram(u"sleep 30", window_style::kHide);
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(endProgram(sleeper, 100ms));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_FALSE(running(sleeper));  // reaped: no zombie answers the signal either

  pid_t quick = startProgram(u"true", window_style::kHide);
  EXPECT_TRUE(endProgram(quick, 5s));
  EXPECT_FALSE(running(quick));

  EXPECT_TRUE(endProgram(::getpid(), 0ms));  // not started here: never signalled
}

}  // namespace
}  // namespace vel
