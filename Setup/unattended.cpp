/*
 * Runs an install with no window. It opens the package in the program's own file, runs the system
 * and CAD-host checks, copies into the product folder under the given folder, makes the launcher,
 * and reports on stderr. Every failed step has already shown its message, so the function just
 * returns 1.
 */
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

// Prints each file line, draws nothing, never asks to cancel and waits by sleeping for the given
// pace.
class StderrView final : public InstallView {
 public:
  void showCurrentFile(const Text& line) override { std::cerr << toUtf8(line) << '\n'; }
  void drawProgress(double) override {}
  void pumpEvents() override {}
  bool cancelRequested() override { return false; }
  void wait(std::chrono::milliseconds pace) override { std::this_thread::sleep_for(pace); }
};

// The window's line breaks (carriage returns) as a terminal's.
std::string lines(const Text& text) {
  // For example, "a\rb" becomes "a\nb".
  std::string out = toUtf8(text);
  for (char& c : out)
    if (c == '\r') c = '\n';
  return out;
}

}  // namespace

int runUnattended(const std::filesystem::path& programFile, const std::filesystem::path& folder,
                  std::chrono::milliseconds pace) {
  auto package = openPackage(programFile);
  // The system check runs only once a package has opened.
  if (!package || !checkOperatingSystem(package->info)) return 1;
  const PackageInfo& info = package->info;
  if (!checkCadHost(info, hostRegistry(info))) return 1;

  std::error_code error;
  // A relative folder is resolved against the working directory and given a trailing "/": "out"
  // run from /tmp gives "/tmp/out/".
  Text installFolder =
      installFolderFrom(fromUtf8(std::filesystem::absolute(folder, error).string()));
  const std::filesystem::path product = productFolder(installFolder, info);
  StderrView view;
  // The lambda ends the DiskTarget's lifetime before the result is read and the shortcut is made.
  InstallResult result = [&] {
    DiskTarget disk(product);
    return copyPackage(info, *package->source, disk, view, pace);
  }();
  if (result.outcome != InstallOutcome::kComplete) {
    messageBox(result.failure, mb::kCritical, Text(message::kInstallFailedTitle));
    return 1;
  }
  Text shortcut = shortcutName(info);
  // A shortcut failure only warns. The name is cleared so the report leaves it out, and the exit
  // status stays 0.
  if (auto failure = createProductShortcut(info, installFolder)) {
    messageBox(message::shortcutFailed(*failure), mb::kExclamation,
               Text(message::kInformationTitle));
    shortcut.clear();
  }
  std::cerr << toUtf8(info.displayName()) << " 已成功安装。\n"
            << lines(message::whereInstalled(product / kMainProgram, shortcut)) << '\n';
  if (!result.keptUserFiles.empty())
    std::cerr << lines(message::keptUserFiles(result.keptUserFiles)) << '\n';
  return 0;
}

}  // namespace vel::setup
