/*
 * Tests the installer's checks before copying and its choice of install folder. Prompts go to a
 * RecordingMessageBox, the OS version can be overridden, and the registry is a file named by
 * VELORA_REGISTRY. SetUp gives each test a package with one entry, "Velora", and TearDown restores
 * the real message box and OS version so that later tests are not affected.
 */
#include "Setup/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "Setup/WinAPI.h"
#include "scratch_folder.h"
#include "vel/platform/message_box.h"
#include "vel/platform/os_version.h"

namespace vel::setup {
namespace {

struct Session : ::testing::Test {
  std::shared_ptr<RecordingMessageBox> boxes = std::make_shared<RecordingMessageBox>();
  vel::testing::ScratchFolder scratch{"setup-session"};
  PackageInfo info;
  void SetUp() override {
    setMessageBoxBackend(boxes);
    info.shortName = u"Velora";
    info.title = u"CAD 批量打印";
    info.version = u"0.1.0";
    info.systems = u"Windows XP、Windows 7";
    info.entries.push_back({u"Velora", 1, 0, {}});
    ::setenv("VELORA_REGISTRY", (scratch / "system.reg").c_str(), 1);
  }
  void TearDown() override {
    setMessageBoxBackend(nullptr);
    setOsVersion(std::nullopt);
    ::unsetenv("VELORA_REGISTRY");
  }
};

TEST_F(Session, HostCheckSeesTheCarriedHostOrTheRegistry) {
  // Neither carried nor named: the message, and the install must not go on.
  EXPECT_FALSE(checkCadHost(info, hostRegistry(info)));
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(
      boxes->shown()[0].prompt,
      u"未检测到您的计算机中有安装AutoCAD软件，请安装AutoCAD 2000以上版本后再运行本程序进行安装！");
  EXPECT_EQ(boxes->shown()[0].style, mb::kInformation);

  // A package that carries lib\libvelhost.so passes the host check even with an empty registry.
  info.entries.push_back({u"lib\\libvelhost.so", 1, 1, {}});
  EXPECT_TRUE(checkCadHost(info, hostRegistry(info)));

  info.entries.pop_back();
  // A Wine-format registry holding an uninstall key whose display name names AutoCAD 2008; with no
  // host carried, this entry alone must satisfy the check.
  std::ofstream(scratch / "system.reg")
      << "WINE REGISTRY Version 2\n\n"
         "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\ACAD-2008] 1\n"
         "\"DisplayName\"=\"AutoCAD 2008 - \\x7b80\\x4f53\\x4e2d\\x6587\"\n";
  EXPECT_TRUE(checkCadHost(info, hostRegistry(info)));
}

TEST_F(Session, OperatingSystemCheckShowsTheSupportedSystems) {
  EXPECT_TRUE(checkOperatingSystem(info));  // Linux: a release the table does not name
  // 2.6.0 is refused and 2.6.1 accepted, so the boundary of the supported systems lies between
  // them.
  setOsVersion(OsVersion{2, 6, 0});
  EXPECT_FALSE(checkOperatingSystem(info));
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].prompt,
            u"很抱歉，Velora-CAD 批量打印 V0.1.0暂时不支持您的操作系统。\r\r目前支持的操作系统："
            u"Windows XP、Windows 7。");
  EXPECT_EQ(boxes->shown()[0].title, u"提示信息：");
  setOsVersion(OsVersion{2, 6, 1});
  EXPECT_TRUE(checkOperatingSystem(info));
}

TEST_F(Session, DefaultFolderComesFromProgramFiles) {
  ::setenv("ProgramFiles", "/srv/programs", 1);
  // A trailing "/" is added to the ProgramFiles value; without that variable the default still
  // ends in "/".
  EXPECT_EQ(defaultInstallFolder(), u"/srv/programs/");
  ::unsetenv("ProgramFiles");
  EXPECT_TRUE(defaultInstallFolder().ends_with(u"/"));
  // The product folder is the chosen folder joined with the package's short name.
  EXPECT_EQ(productFolder(u"/srv/", info), std::filesystem::path("/srv/Velora"));
}

}  // namespace
}  // namespace vel::setup
