/*
 * Checks the rules for adding glibc's malloc hugetlb tunable and for reading the kernel's huge
 * page setting, then runs the probe program through a shell and compares what it prints. The probe
 * counts its own starts, so "starts 2" means it ran itself again with the tunable. Arguments with
 * blanks, non-ASCII text and an empty one must come through that second start unchanged.
 */
#include "vel/platform/huge_page_heap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_folder.h"

namespace vel {
namespace {

TEST(HugePageHeap, TheTunableIsAddedOnceAndAUsersOwnSettingStands) {
  struct Case {
    std::string current;
    std::optional<std::string> wanted;
  };
  // Any hugetlb entry already there, whatever its value or with none, is left alone; other
  // tunables are kept and ours is added after a ':'.
  const std::array cases{
      Case{"", "glibc.malloc.hugetlb=1"},
      Case{"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      Case{"glibc.malloc.hugetlb=0", std::nullopt},
      Case{"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
      Case{"glibc.malloc.hugetlb", std::nullopt},
      // A longer name that begins like ours is another tunable.
      Case{"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(tunablesWithHugePageHeap(c.current), c.wanted) << c.current;
}

TEST(HugePageHeap, OnlyAKernelThatHandsOutHugePagesIsAsked) {
  // Huge pages count as offered when always or madvise is the bracketed choice.
  EXPECT_TRUE(hugePagesOffered("always [madvise] never\n"));
  EXPECT_TRUE(hugePagesOffered("[always] madvise never\n"));
  EXPECT_FALSE(hugePagesOffered("always madvise [never]\n"));
  EXPECT_FALSE(hugePagesOffered(""));  // no such file: a kernel without them
}

// Runs the probe with `environment` (env's words) and `read` (a file or folder) among its
// arguments.
std::string runProbe(const std::string& environment, const std::filesystem::path& read) {
  // env -u VEL_PROBE_STARTS makes each run count from zero whatever the test's own environment
  // holds; the shell keeps 'two words' as one argument and '' as an empty one.
  std::string command = "env -u VEL_PROBE_STARTS " + environment + " " + VEL_HUGE_PAGE_PROBE +
                        " 'two words' 图框 '' '" + read.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  std::array<char, 256> chunk{};
  while (std::fgets(chunk.data(), chunk.size(), pipe)) out += chunk.data();
  // pclose gives the probe's wait status, which is 0 only when it exited with status 0.
  EXPECT_EQ(::pclose(pipe), 0);
  return out;
}

TEST(HugePageHeap, TheProgramStartsAgainOnceWithItsArgumentsWhenItHasMuchToRead) {
  auto folder = vel::testing::makeScratchFolder("velora-huge-pages");
  const auto small = folder / "small.dxf";
  const auto large = folder / "large.dxf";
  std::ofstream(small) << std::string(1000, 'x');
  // A file of exactly kHugePageHeapWorthFrom bytes counts as much to read; 1000 bytes does not.
  std::ofstream(large) << std::string(kHugePageHeapWorthFrom, 'x');
  auto arguments = [](const std::filesystem::path& read) {
    return "arg two words\narg 图框\narg \narg " + read.string() + "\n";
  };
  // Without the kernel's huge pages the probe must not start again even for the large file.
  if (kernelOffersHugePages()) {
    EXPECT_EQ(runProbe("-u GLIBC_TUNABLES", large),
              "starts 2\ntunables glibc.malloc.hugetlb=1\n" + arguments(large));
    EXPECT_EQ(
        runProbe("GLIBC_TUNABLES=glibc.malloc.arena_max=4", folder),
        "starts 2\ntunables glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1\n" + arguments(folder));
  } else {
    EXPECT_EQ(runProbe("-u GLIBC_TUNABLES", large), "starts 1\ntunables \n" + arguments(large));
  }
  EXPECT_EQ(runProbe("-u GLIBC_TUNABLES", small), "starts 1\ntunables \n" + arguments(small));
  // A user's own hugetlb=0 stands: no second start and the setting unchanged.
  EXPECT_EQ(runProbe("GLIBC_TUNABLES=glibc.malloc.hugetlb=0", large),
            "starts 1\ntunables glibc.malloc.hugetlb=0\n" + arguments(large));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vel
