// The shipped installer end to end: scripts/package makes it from this build, Setup installs it
// without windows into a temporary folder, and the installed main program plots a sample drawing
// to PDF. Packages cut short or tampered with are refused with nothing copied.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vel::testing::ScratchFolder;

int run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

int filesBelow(const fs::path& folder) {
  if (!fs::exists(folder)) return 0;
  int n = 0;
  for (auto& e : fs::recursive_directory_iterator(folder)) n += e.is_regular_file();
  return n;
}

class ShippedPackage : public ::testing::Test {
 protected:
  static inline ScratchFolder* scratch = nullptr;
  static void SetUpTestSuite() {
    scratch = new ScratchFolder("setup-shipped");
    ASSERT_EQ(run(std::string(VEL_SOURCE_DIR "/scripts/package --build " VEL_BINARY_DIR " --out ") +
                  (*scratch / "Setup").string() + " 2>/dev/null"),
              0);
  }
  static void TearDownTestSuite() { delete scratch; }

  // Runs the installer with a desktop and an empty registry of the test's own.
  int install(const fs::path& setup, const fs::path& folder, const std::string& log) {
    return run("XDG_DESKTOP_DIR='" + (*scratch / "desktop").string() +
               "' VELORA_REGISTRY=/nonexistent '" + setup.string() + "' --unattended --folder '" +
               folder.string() + "' 2>'" + (*scratch / log).string() + "'");
  }
};

TEST_F(ShippedPackage, InstallsAWorkingProductAndALauncher) {
  // A renamed copy still finds its package.
  fs::copy_file(*scratch / "Setup", *scratch / "renamed-installer");
  fs::path folder = *scratch / "installed";
  ASSERT_EQ(install(*scratch / "renamed-installer", folder, "install.log"), 0)
      << readFile(*scratch / "install.log");
  fs::path product = folder / "Velora";
  for (const char* file : {"Velora", "VelSaver", "libVelCore.so", "libvelhost.so",
                           "libvelplatform.so", "Date/PlotSet.xml", "plotters/adobe-pdf.device",
                           "plotstyles/acad.ctb", "samples/frames_r2018_utf8.dxf"})
    EXPECT_TRUE(fs::exists(product / file)) << file;
  EXPECT_EQ(readFile(product / "Date/PlotSet.xml"),
            readFile(VEL_SOURCE_DIR "/examples/Date/PlotSet.xml"));

  std::string launcher = readFile(*scratch / "desktop/CAD 批量打印 V0.1.0.desktop");
  EXPECT_NE(launcher.find("Exec=\"" + (product / "Velora").string() + "\""), std::string::npos)
      << launcher;
  EXPECT_NE(launcher.find("X-Velora-Hotkey=ALT+SHIFT+P"), std::string::npos);

  // The installed program finds its libraries beside itself, not in the build.
  fs::path out = *scratch / "plots";
  ASSERT_EQ(run("cd / && env -u LD_LIBRARY_PATH '" + (product / "Velora").string() +
                "' plot --pdf-mode 1 --out '" + out.string() + "' '" +
                (product / "samples/frames_r2018_utf8.dxf").string() + "' >/dev/null 2>&1"),
            0);
  fs::path pdf = out / "frames_r2018_utf8.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
  EXPECT_NE(run("ldd '" + (product / "Velora").string() + "' | grep -q '" VEL_BINARY_DIR "'"), 0);
  // The save-dialog helper starts from beside it too: without a display it says so and ends (a
  // library it could not find would end it with 127 before that).
  EXPECT_EQ(run("env -u DISPLAY -u LD_LIBRARY_PATH '" + (product / "VelSaver").string() + "' '" +
                (out / "frame").string() + "' 2>/dev/null"),
            1);
}

TEST_F(ShippedPackage, RefusesCutOrTamperedPackagesWithoutCopying) {
  std::string bytes = readFile(*scratch / "Setup");
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string tampered = bytes;
  tampered[tampered.size() - 20] ^= 0x21;  // inside the header block
  std::string lengthTampered = bytes;
  lengthTampered[lengthTampered.size() - 2] ^= 0x40;
  const Case cases[] = {{"cut", bytes.substr(0, bytes.size() - 4096)},
                        {"tampered", tampered},
                        {"length", lengthTampered},
                        {"bare", readFile(VEL_BINARY_DIR "/bin/Setup")}};
  for (const Case& c : cases) {
    fs::path setup = *scratch / (std::string("bad-") + c.name);
    std::ofstream(setup, std::ios::binary) << c.bytes;
    fs::permissions(setup, fs::perms::owner_all);
    fs::path folder = *scratch / (std::string("refused-") + c.name);
    EXPECT_EQ(install(setup, folder, "refused.log"), 1) << c.name;
    EXPECT_EQ(filesBelow(folder), 0) << c.name;
    std::string log = readFile(*scratch / "refused.log");
    EXPECT_NE(log.find("文件读取失败，请联系软件供应商重新获取安装文件！"), std::string::npos)
        << c.name << ": " << log;
    EXPECT_NE(log.find("安装失败："), std::string::npos) << c.name;
  }
}

TEST_F(ShippedPackage, AnUnwritableTargetFailsAndLeavesNothing) {
  // A file where the devices' folder belongs: no file can be written below it, even by root.
  fs::path folder = *scratch / "blocked";
  fs::create_directories(folder / "Velora");
  std::ofstream(folder / "Velora/plotters") << "in the way";
  EXPECT_EQ(install(*scratch / "Setup", folder, "blocked.log"), 1);
  EXPECT_EQ(filesBelow(folder), 1);  // the blocker alone
  std::string log = readFile(*scratch / "blocked.log");
  EXPECT_NE(log.find("无法写入文件"), std::string::npos) << log;
  EXPECT_NE(log.find("安装失败："), std::string::npos) << log;
}

}  // namespace
