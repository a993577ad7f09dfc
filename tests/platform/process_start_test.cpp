#include "vel/platform/process_start.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
}  // namespace vel
