// The shipped installer end to end: scripts/package makes it from this build, Setup installs it
// without windows into a temporary folder, and the installed main program plots a sample drawing
// to PDF. Packages cut short or tampered with are refused with nothing copied; a reinstall that
// fails midway leaves the earlier installation as it was, still working.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <map>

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

// Every file below a folder with its bytes, links not followed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(folder))
    files[e.path().lexically_relative(folder).string()] = e.is_symlink()     ? "link"
                                                          : e.is_directory() ? "folder"
                                                                             : readFile(e.path());
  return files;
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
  // `shell` goes in front of the installer (limits for it).
  int install(const fs::path& setup, const fs::path& folder, const std::string& log,
              const std::string& shell = "", const fs::path& desktop = {}) {
    // A home of its own: the installer puts the icon and the PATH link below it.
    return run(shell + " HOME='" + (*scratch / "home").string() +
               "' XDG_DATA_HOME= XDG_DESKTOP_DIR='" +
               (desktop.empty() ? *scratch / "desktop" : desktop).string() +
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
  // It says where the program went and how to start it.
  std::string log = readFile(*scratch / "install.log");
  EXPECT_NE(log.find("程序位置：" + (product / "Velora").string() +
                     "\n启动：双击桌面上的“CAD 批量打印 V0.1.0”，或在终端运行 " +
                     (product / "Velora").string()),
            std::string::npos)
      << log;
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
  // Double-clicked, it opens the main window: no terminal, the program's own icon installed
  // where desktops look, listed in the menus' sections.
  const fs::path icon = *scratch / "home/.local/share/icons/hicolor/256x256/apps/velora.png";
  EXPECT_NE(launcher.find("Icon=" + icon.string() + "\n"), std::string::npos) << launcher;
  EXPECT_EQ(readFile(icon), readFile(VEL_SOURCE_DIR "/data/icons/velora.png"));
  EXPECT_TRUE(fs::exists(*scratch / "home/.local/share/icons/hicolor/scalable/apps/velora.svg"));
  for (const char* line : {"Terminal=false\n", "Categories=Graphics;Engineering;\n", "Comment="})
    EXPECT_NE(launcher.find(line), std::string::npos) << line;
  // And the main program is on the user's PATH.
  EXPECT_EQ(fs::read_symlink(*scratch / "home/.local/bin/velora"), product / "Velora");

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
  // A byte of a packaged file's data: the data begins where the bare Setup program ends.
  std::string dataTampered = bytes;
  dataTampered[fs::file_size(VEL_BINARY_DIR "/bin/Setup") + 4000] ^= 0x01;
  std::string lengthTampered = bytes;
  lengthTampered[lengthTampered.size() - 2] ^= 0x40;
  const Case cases[] = {{"cut", bytes.substr(0, bytes.size() - 4096)},
                        {"tampered", tampered},
                        {"data", dataTampered},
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

TEST_F(ShippedPackage, AFailedReinstallLeavesTheEarlierInstallationWorking) {
  fs::path folder = *scratch / "reinstalled";
  ASSERT_EQ(install(*scratch / "Setup", folder, "first.log"), 0)
      << readFile(*scratch / "first.log");
  const fs::path product = folder / "Velora";
  const auto installed = snapshot(product);

  // A later package replacing the program, its libraries and the schemes, whose last file to
  // copy ("0blocked") meets a folder standing in its place.
  ScratchFolder later("setup-later");
  for (const char* file : {"Velora", "libVelCore.so", "libvelhost.so", "Date/PlotSet.xml",
                           "plotters/adobe-pdf.device", "0blocked"}) {
    fs::create_directories((later / "product" / file).parent_path());
    std::ofstream(later / "product" / file) << "a later version of " << file << "\n";
  }
  ASSERT_EQ(run(std::string(VEL_BINARY_DIR "/bin/velpack --installer " VEL_BINARY_DIR
                                           "/bin/Setup --out '") +
                (later / "Setup").string() +
                "' --name Velora --version 0.2 --title T --systems Linux --licence '" +
                (later / "product/Velora").string() + "' --folder '" +
                (later / "product").string() + "' 2>/dev/null"),
            0);
  fs::create_directory(product / "0blocked");
  auto expected = installed;
  expected["0blocked"] = "folder";

  // And the shipped package again on a disk that fills up: the file-size limit stands in for
  // it (1 MB: the libraries do not fit).
  struct Attempt {
    const char* what;
    fs::path setup;
    std::string shell;
    const char* says;
  } attempts[] = {
      {"a folder in the way", later / "Setup", "", "0blocked"},
      {"a full disk", *scratch / "Setup", "trap '' XFSZ; ulimit -f 1024;", "file too large"},
  };
  for (const Attempt& a : attempts) {
    EXPECT_EQ(install(a.setup, folder, "again.log", a.shell), 1) << a.what;
    std::string log = readFile(*scratch / "again.log");
    EXPECT_NE(log.find("无法写入文件“" + product.string()), std::string::npos) << a.what << log;
    EXPECT_NE(log.find(a.says), std::string::npos) << a.what << log;
    EXPECT_TRUE(snapshot(product) == expected) << a.what;
    EXPECT_EQ(run("env -u LD_LIBRARY_PATH '" + (product / "Velora").string() +
                  "' --help >/dev/null 2>&1"),
              0)
        << a.what;
  }
}

TEST_F(ShippedPackage, KeepsEditedSchemesAndFinishesWithoutAShortcut) {
  fs::path folder = *scratch / "schemes";
  ASSERT_EQ(install(*scratch / "Setup", folder, "first.log"), 0);
  const fs::path schemes = folder / "Velora/Date/PlotSet.xml";
  std::string edited = readFile(schemes);
  edited.insert(edited.rfind("</"), "<!-- the user's own scheme -->\n");
  std::ofstream(schemes, std::ios::binary) << edited;

  // The desktop folder cannot be made (a file stands above it): the install still completes.
  std::ofstream(*scratch / "not-a-folder") << "x";
  ASSERT_EQ(install(*scratch / "Setup", folder, "again.log", "", *scratch / "not-a-folder/Desktop"),
            0);
  std::string log = readFile(*scratch / "again.log");
  EXPECT_EQ(readFile(schemes), edited);
  EXPECT_EQ(readFile(schemes.string() + ".new"),
            readFile(VEL_SOURCE_DIR "/examples/Date/PlotSet.xml"));
  EXPECT_NE(
      log.find("已保留您修改过的 Date/PlotSet.xml，新版本的文件安装为 Date/PlotSet.xml.new。"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("软件已安装完成，但无法创建桌面快捷方式："), std::string::npos) << log;
  EXPECT_NE(log.find("启动：在终端运行 " + (folder / "Velora/Velora").string()), std::string::npos)
      << log;
}

TEST_F(ShippedPackage, HelpPrintsTheUsage) {
  EXPECT_EQ(run("'" + (*scratch / "Setup").string() + "' --help >'" +
                (*scratch / "help.txt").string() + "' 2>&1"),
            0);
  EXPECT_NE(readFile(*scratch / "help.txt").find("--unattended --folder DIR"), std::string::npos);
}

}  // namespace
