#include "Setup/unattended.h"

#include <iostream>
#include <thread>

#include "Setup/install.h"
#include "Setup/messages.h"
#include "Setup/session.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"

namespace vel::setup {

namespace {

class StderrView final : public InstallView {
 public:
  void showCurrentFile(const Text& line) override { std::cerr << toUtf8(line) << '\n'; }
  void drawProgress(double) override {}
  void pumpEvents() override {}
  bool cancelRequested() override { return false; }
  void wait(std::chrono::milliseconds pace) override { std::this_thread::sleep_for(pace); }
};

}  // namespace

int runUnattended(const std::filesystem::path& programFile, const std::filesystem::path& folder,
                  std::chrono::milliseconds pace) {
  auto package = openPackage(programFile);
  if (!package || !checkOperatingSystem(package->info)) return 1;
  const PackageInfo& info = package->info;
  if (!checkCadHost(info, hostRegistry(info))) return 1;

  std::error_code error;
  Text installFolder =
      installFolderFrom(fromUtf8(std::filesystem::absolute(folder, error).string()));
  DiskTarget disk;
  StderrView view;
  InstallResult result =
      copyPackage(info, *package->source, productFolder(installFolder, info), disk, view, pace);
  if (result.outcome != InstallOutcome::kComplete) {
    messageBox(result.failure, mb::kCritical, Text(message::kInstallFailedTitle));
    return 1;
  }
  if (auto failure = createProductShortcut(info, installFolder)) {
    messageBox(*failure, mb::kCritical, Text(message::kInstallFailedTitle));
    rollBack(info, info.entries.size(), productFolder(installFolder, info), disk, view,
             std::chrono::milliseconds(0));
    return 1;
  }
  std::cerr << toUtf8(info.displayName()) << " 已成功安装。\n";
  return 0;
}

}  // namespace vel::setup
