// Reading a configuration file whole: what is not a regular file is refused at once. A FIFO
// without a writer would otherwise keep the reader waiting for ever (the test's timeout would
// end it), a folder would read as nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "scratch_folder.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/registry_view.h"

namespace vel {
namespace {

namespace fs = std::filesystem;

TEST(ReadWholeFile, ReadsARegularFileAndRefusesAnythingElseWithoutWaiting) {
  testing::ScratchFolder dir("velora-read-whole");
  const std::string bytes(200000, 'x');
  std::ofstream(dir.path() / "plain", std::ios::binary) << bytes;
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder");

  EXPECT_EQ(readWholeFile(dir.path() / "plain"), bytes);
  struct Case {
    const char* name;
    Long number;
  } cases[] = {{"fifo", err::kPathFileAccess},
               {"folder", err::kPathFileAccess},
               {"missing", err::kFileNotFound},
               {"/dev/zero", err::kPathFileAccess}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readWholeFile(dir.path() / c.name);
      ADD_FAILURE() << "read";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), c.number);
    }
  }
  // The registry's text given as a FIFO reads as no registry at all.
  EXPECT_FALSE(RegistryView::fromFile(dir.path() / "fifo").hasKey(u"Software"));
}

}  // namespace
}  // namespace vel
