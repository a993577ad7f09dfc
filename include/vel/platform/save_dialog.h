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
#include <optional>
#include <vector>

#include "vel/automation.h"

namespace vel {

struct SaveDialogRequest {
  Text title;
  Text proposedName;  // the name field's text when the dialog opens
  Text folder;        // where a bare name will go; shown to the user
  // Nobody answering within this time, counted from when the dialog is shown, closes it: a
  // batch never waits forever, and time spent before the dialog could be seen is nobody's.
  std::chrono::milliseconds timeout{60000};
  // The sheet of the batch the dialog is for (1 for the first), carried where a helper answering
  // it can read it, so that the file it names keeps the sheet's number whatever became of the
  // sheets before; 0 when no sheet was said.
  Long sheet = 0;
};

struct SaveDialogAnswer {
  // kNoDisplay: there is no display to show a dialog on at all. kNotShown: there is one, but
  // this dialog could not be shown on it (its font, an X error, a server that stopped
  // answering); nobody was asked, so nobody is to blame for the missing answer.
  enum class Outcome { kSaved, kCancelled, kTimedOut, kNoDisplay, kNotShown };
  Outcome outcome = Outcome::kCancelled;
  Text name;  // kSaved: the name field's text, blanks trimmed at both ends
  Text why;   // kNoDisplay, kNotShown: why no dialog could be shown
};

class VEL_API SaveDialog {
 public:
  virtual ~SaveDialog();
  // Why no dialog can be shown, nothing when one can. A backend makes ready here, once, what
  // every dialog needs (its connection, its font), so that a caller can learn before it starts
  // work that needs an answer, and no dialog's time goes on making ready.
  virtual std::optional<Text> unavailable() = 0;
  // Blocks the calling thread until the dialog is answered, cancelled or timed out.
  virtual SaveDialogAnswer ask(const SaveDialogRequest& request) = 0;
};

// Answers with what a test's function returns, and keeps every request asked.
class VEL_API ScriptedSaveDialog final : public SaveDialog {
 public:
  using Script = std::function<SaveDialogAnswer(const SaveDialogRequest&)>;
  explicit ScriptedSaveDialog(Script script, std::optional<Text> unavailable = std::nullopt);
  std::optional<Text> unavailable() override;
  SaveDialogAnswer ask(const SaveDialogRequest& request) override;
  std::vector<SaveDialogRequest> requests();

 private:
  Script script_;
  std::optional<Text> unavailable_;
  std::mutex mutex_;
  std::vector<SaveDialogRequest> requests_;
};

VEL_API void setSaveDialog(std::shared_ptr<SaveDialog> dialog);
VEL_API std::shared_ptr<SaveDialog> saveDialog();  // null until a program sets one
// Why the program's save dialog cannot be shown (none was set, or its own reason); nothing when it
// can.
VEL_API std::optional<Text> saveDialogUnavailable();

}  // namespace vel
