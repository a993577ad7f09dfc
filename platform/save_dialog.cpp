/*
 * Holds the process-wide save dialog behind a mutex and supplies a scripted dialog that records
 * each request before answering it through its script.
 */
#include "vel/platform/save_dialog.h"

#include <utility>

namespace vel {
namespace {

std::mutex dialogMutex;
std::shared_ptr<SaveDialog> currentDialog;

}  // namespace

SaveDialog::~SaveDialog() = default;

ScriptedSaveDialog::ScriptedSaveDialog(Script script, std::optional<Text> unavailable)
    : script_(std::move(script)), unavailable_(std::move(unavailable)) {}

std::optional<Text> ScriptedSaveDialog::unavailable() {
  return unavailable_;
}

// The script runs after the lock is released, so a script that calls requests() does not deadlock
// on the non-recursive mutex.
SaveDialogAnswer ScriptedSaveDialog::ask(const SaveDialogRequest& request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  return script_(request);
}

std::vector<SaveDialogRequest> ScriptedSaveDialog::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void setSaveDialog(std::shared_ptr<SaveDialog> dialog) {
  std::lock_guard lock(dialogMutex);
  currentDialog = std::move(dialog);
}

// The returned shared pointer keeps the dialog alive even if setSaveDialog replaces it meanwhile.
std::shared_ptr<SaveDialog> saveDialog() {
  std::lock_guard lock(dialogMutex);
  return currentDialog;
}

std::optional<Text> saveDialogUnavailable() {
  std::shared_ptr<SaveDialog> dialog = saveDialog();
  // With no dialog installed, this fixed message is the reason; otherwise the dialog reports for
  // itself.
  if (!dialog) return u"this program has no save dialog";
  return dialog->unavailable();
}

}  // namespace vel
