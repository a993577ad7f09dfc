// A program's own "Save As" dialog: it proposes a file name, waits until the user (or a helper
// program acting for the user) presses Save or Cancel, and hands back what the name field then
// holds. The caller decides what a name means (a folder for bare names, an extension) and what to
// write; the dialog only asks. Backends: real X windows (platform/x11), which other programs on
// the desktop see and answer, and a scripted one for tests. No backend is set until a program
// picks one in main; callers then go on without asking.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "vel/automation.h"

namespace vel {

struct SaveDialogRequest {
  Text title;
  Text proposedName;  // the name field's text when the dialog opens
  Text folder;        // where a bare name will go; shown to the user
  // Nobody answering within this time closes the dialog: a batch never waits forever.
  std::chrono::milliseconds timeout{60000};
};

struct SaveDialogAnswer {
  enum class Outcome { kSaved, kCancelled, kTimedOut, kNoDisplay };
  Outcome outcome = Outcome::kCancelled;
  Text name;  // kSaved: the name field's text, blanks trimmed at both ends
  Text why;   // kNoDisplay: why no dialog could be shown
};

class VEL_API SaveDialog {
 public:
  virtual ~SaveDialog();
  // Blocks the calling thread until the dialog is answered, cancelled or timed out.
  virtual SaveDialogAnswer ask(const SaveDialogRequest& request) = 0;
};

// Answers with what a test's function returns, and keeps every request asked.
class VEL_API ScriptedSaveDialog final : public SaveDialog {
 public:
  using Script = std::function<SaveDialogAnswer(const SaveDialogRequest&)>;
  explicit ScriptedSaveDialog(Script script);
  SaveDialogAnswer ask(const SaveDialogRequest& request) override;
  std::vector<SaveDialogRequest> requests();

 private:
  Script script_;
  std::mutex mutex_;
  std::vector<SaveDialogRequest> requests_;
};

VEL_API void setSaveDialog(std::shared_ptr<SaveDialog> dialog);
VEL_API std::shared_ptr<SaveDialog> saveDialog();  // null until a program sets one

}  // namespace vel
