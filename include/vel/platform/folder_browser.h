// The shell's folder browser: the user picks a folder of the file system, or cancels. A program
// or test chooses where the answer comes from; the terminal prompt until then.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "vel/automation.h"

namespace vel {

class VEL_API FolderBrowser {
 public:
  virtual ~FolderBrowser();
  // The chosen folder's path; empty when the user cancels.
  virtual Text browse(const Text& prompt) = 0;
};

// Prints the prompt on stderr and reads a folder from a terminal. Anything but an existing folder,
// or no terminal to ask, is a cancel.
class VEL_API TerminalFolderBrowser : public FolderBrowser {
 public:
  Text browse(const Text& prompt) override;
};

// Answers from a script, in order, then cancels; keeps every prompt shown.
class VEL_API ScriptedFolderBrowser : public FolderBrowser {
 public:
  explicit ScriptedFolderBrowser(std::vector<Text> answers)
      : answers_(answers.begin(), answers.end()) {}
  Text browse(const Text& prompt) override;
  const std::vector<Text>& prompts() const { return prompts_; }

 private:
  std::deque<Text> answers_;
  std::vector<Text> prompts_;
};

// Process-wide; nullptr sets the terminal prompt back.
VEL_API void setFolderBrowser(std::shared_ptr<FolderBrowser> browser);

// Where a browser that shows the file system opens: the folder the user picked last, unless a
// program (a window that remembers it from an earlier session) says otherwise. Empty: the
// current folder.
VEL_API void setFolderBrowserStart(const Text& folder);
VEL_API Text folderBrowserStart();
VEL_API Text browseForFolder(const Text& prompt);

}  // namespace vel
