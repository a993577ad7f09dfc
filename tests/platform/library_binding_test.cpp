/*
 * Tests loading a shared library by short name from beside the library that holds a given address,
 * else along the loader's search path, and binding functions from it, with the numbered failures a
 * missing library or function raises. velTestNeighbourAddress is an address inside a test library
 * built in a folder of its own; ownAddress is one inside the test program.
 */
#include "vel/platform/library_binding.h"

#include <gtest/gtest.h>

#include "failure_of.h"
#include "vel/platform/library_location.h"

extern "C" const void* velTestNeighbourAddress();

namespace vel {
namespace {

using testing::failureOf;

// An address inside the test program, so that a library bound from it is looked for beside the
// program.
const void* ownAddress() {
  return reinterpret_cast<const void*>(&ownAddress);
}

// Both test libraries are built into a folder of their own, on no search path.
TEST(BoundLibrary, FindsTheLibraryBesideTheOneThatBindsIt) {
  // The short name becomes libVelTestAid.so, looked for in the folder of the library holding that
  // address.
  BoundLibrary aid("VelTestAid", velTestNeighbourAddress());
  BoundFunction<int(int)> answer(aid, "velTestAidAnswer");
  EXPECT_EQ(answer(20), 42);
  EXPECT_EQ(answer(0), 22);
  // Binding the same name again gives the same function pointer.
  EXPECT_EQ(BoundFunction<int(int)>(aid, "velTestAidAnswer").pointer(), answer.pointer());
}

TEST(BoundLibrary, ElseAlongTheLoadersSearchPath) {
  // zlib is not beside the program, so it has to come from the loader's search path.
  BoundLibrary zlib("z", ownAddress());
  BoundFunction<const char*()> version(zlib, "zlibVersion");
  EXPECT_NE(std::string(version()), "");
}

TEST(BoundLibrary, ALibraryFoundNowhereIsFileNotFoundAtEveryCall) {
  BoundLibrary aid("VelNoSuchAid", ownAddress());
  BoundFunction<int(int)> answer(aid, "velTestAidAnswer");
  // Two calls check that the failure is raised at each call, not just at the first.
  for (int call = 0; call < 2; ++call) {
    Failure f = failureOf([&] { answer(1); });
    EXPECT_EQ(f.number(), 53);
    EXPECT_EQ(f.description(), u"文件未找到：libVelNoSuchAid.so");
  }
}

TEST(BoundLibrary, AMissingFunctionIsEntryPointNotFound) {
  BoundLibrary aid("VelTestAid", velTestNeighbourAddress());
  Failure f = failureOf([&] { BoundFunction<void()>(aid, "RWini")(); });
  EXPECT_EQ(f.number(), 453);
  EXPECT_EQ(f.description(), u"找不到 DLL 入口点：libVelTestAid.so 中的 RWini");
  EXPECT_EQ(errorDescription(453), u"找不到 DLL 入口点");
}

TEST(LibraryLocation, FolderOfTheLibraryOrProgramHoldingAnAddress) {
  EXPECT_TRUE(std::filesystem::equivalent(folderOfLibraryContaining(velTestNeighbourAddress()),
                                          VEL_BINARY_DIR "/tests/platform/beside"));
  // The program itself is found by its own path, not by the name it was started with.
  EXPECT_EQ(folderOfLibraryContaining(ownAddress()), std::filesystem::path(VEL_BINARY_DIR) / "bin");
  EXPECT_EQ(folderOfProgram(), std::filesystem::path(VEL_BINARY_DIR) / "bin");
  int local = 0;
  // An address on the stack lies in no library or program, and the current folder is expected
  // then.
  EXPECT_EQ(folderOfLibraryContaining(&local), std::filesystem::current_path());
}

}  // namespace
}  // namespace vel
