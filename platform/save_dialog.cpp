#include "vel/platform/save_dialog.h"

#include <utility>

namespace vel {
namespace {

std::mutex dialogMutex;
std::shared_ptr<SaveDialog> currentDialog;

}  // namespace

SaveDialog::~SaveDialog() = default;

ScriptedSaveDialog::ScriptedSaveDialog(Script script) : script_(std::move(script)) {}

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

std::shared_ptr<SaveDialog> saveDialog() {
  std::lock_guard lock(dialogMutex);
  return currentDialog;
}

}  // namespace vel
