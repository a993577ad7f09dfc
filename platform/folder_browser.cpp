/*
 * Chooses a folder through a replaceable, process-wide browser and keeps a start folder beside it.
 * browseForFolder copies the shared pointer under browserLock, installing a terminal browser on
 * first use, and calls it once the lock is released. The terminal browser reads one line and gives
 * empty text unless that line names an existing directory. The scripted one records each prompt
 * and returns queued answers in order, then empty text.
 */
#include "vel/platform/folder_browser.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>

#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

std::mutex browserLock;
std::shared_ptr<FolderBrowser> currentBrowser;

}  // namespace

FolderBrowser::~FolderBrowser() = default;

Text TerminalFolderBrowser::browse(const Text& prompt) {
  std::cerr << toUtf8(prompt) << std::flush;
  // Input that is not a terminal is never read as an answer; the newline closes the prompt's line.
  if (!::isatty(STDIN_FILENO)) {
    std::cerr << '\n';
    return {};
  }
  std::string line;
  if (!std::getline(std::cin, line)) return {};
  Text folder = fromAnsi(line);
  // Only folders of the file system can be chosen.
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(pathFromText(folder), ec)) return {};
  return folder;
}

Text ScriptedFolderBrowser::browse(const Text& prompt) {
  prompts_.push_back(prompt);
  if (answers_.empty()) return {};
  Text answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void setFolderBrowser(std::shared_ptr<FolderBrowser> browser) {
  std::lock_guard lock(browserLock);
  currentBrowser = std::move(browser);
}

namespace {
std::mutex startLock;
Text startFolder;
}  // namespace

void setFolderBrowserStart(const Text& folder) {
  std::lock_guard lock(startLock);
  startFolder = folder;
}

Text folderBrowserStart() {
  std::lock_guard lock(startLock);
  return startFolder;
}

Text browseForFolder(const Text& prompt) {
  std::shared_ptr<FolderBrowser> browser;
  {
    std::lock_guard lock(browserLock);
    if (!currentBrowser) currentBrowser = std::make_shared<TerminalFolderBrowser>();
    browser = currentBrowser;
  }
  return browser->browse(prompt);
}

}  // namespace vel
