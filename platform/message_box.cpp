/*
 * Shows modal message boxes through a replaceable backend and derives their buttons from a style
 * word. messageBoxButtons maps the style's button bits to labelled results, and
 * defaultButtonIndex, dismissResult and defaultAnswer all work from that list. messageBox fetches
 * the backend, installing a terminal one on first use, then holds showMutex for the whole show.
 * The terminal backend prints to standard error and reads a label or first letter; the recording
 * backend keeps each request and replays scripted answers, falling back to the default button.
 */
#include "vel/platform/message_box.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <utility>

#include "vel/platform/ascii.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

// A button chosen by its label or its first letter; nullptr when the answer names none.
const MessageBoxButton* matchButton(const std::vector<MessageBoxButton>& buttons,
                                    const std::string& answer) {
  // Both sides are lowered, so "YES", "Yes" and "y" all match; a single letter picks the first
  // button whose label starts with it, so in Retry/Cancel "r" gives Retry.
  std::string a = ascii::toLower(answer);
  for (const auto& b : buttons) {
    std::string label = ascii::toLower(b.label);
    if (a == label || (a.size() == 1 && a[0] == label[0])) return &b;
  }
  return nullptr;
}

std::string trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::mutex backendMutex;
std::shared_ptr<MessageBoxBackend> currentBackend;
// Message boxes are modal: one at a time in the process, whichever thread asks.
std::mutex showMutex;

}  // namespace

MessageBoxBackend::~MessageBoxBackend() = default;

std::vector<MessageBoxButton> messageBoxButtons(int style) {
  switch (style & mb::kButtonMask) {
    case mb::kOkCancel:
      return {{mb::kOk, "OK"}, {mb::kCancel, "Cancel"}};
    case mb::kAbortRetryIgnore:
      return {{mb::kAbort, "Abort"}, {mb::kRetry, "Retry"}, {mb::kIgnore, "Ignore"}};
    case mb::kYesNoCancel:
      return {{mb::kYes, "Yes"}, {mb::kNo, "No"}, {mb::kCancel, "Cancel"}};
    case mb::kYesNo:
      return {{mb::kYes, "Yes"}, {mb::kNo, "No"}};
    case mb::kRetryCancel:
      return {{mb::kRetry, "Retry"}, {mb::kCancel, "Cancel"}};
    default:
      return {{mb::kOk, "OK"}};
  }
}

std::size_t defaultButtonIndex(int style) {
  std::size_t index = 0;
  // Only the default-button bits count: kYesNo with kDefaultButton3 sets 2 here, and with two
  // buttons the check below turns it back into 0.
  if ((style & mb::kDefaultButtonMask) == mb::kDefaultButton2) index = 1;
  if ((style & mb::kDefaultButtonMask) == mb::kDefaultButton3) index = 2;
  // A default beyond the last button falls back to the first, as the system does.
  return index < messageBoxButtons(style).size() ? index : 0;
}

std::optional<int> dismissResult(int style) {
  auto buttons = messageBoxButtons(style);
  // A lone OK button answers a dismissed box; otherwise only a Cancel button does, so Yes/No and
  // Abort/Retry/Ignore give nullopt.
  if (buttons.size() == 1) return buttons.front().result;
  for (const auto& b : buttons)
    if (b.result == mb::kCancel) return b.result;
  return std::nullopt;
}

int defaultAnswer(int style) {
  return messageBoxButtons(style)[defaultButtonIndex(style)].result;
}

int TerminalMessageBox::show(const MessageBoxRequest& request) {
  // As the box shows them: the title on a line of its own (it carries its own colon, "错误："),
  // the text below it.
  if (!request.title.empty()) std::cerr << toAnsi(request.title) << '\n';
  std::cerr << toAnsi(request.prompt) << '\n';
  auto buttons = messageBoxButtons(request.style);
  std::size_t def = defaultButtonIndex(request.style);
  // One button, or no terminal to read from, leaves no choice: the default result comes back
  // without a prompt.
  if (buttons.size() < 2 || !isatty(STDIN_FILENO)) return buttons[def].result;

  std::string choices;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i) choices += '/';
    choices += buttons[i].label;
  }
  while (true) {
    std::cerr << '[' << choices << "] (" << buttons[def].label << ")? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
      // End of input returns the default; clearing the stream's state lets a later box read again.
      std::cin.clear();
      return buttons[def].result;
    }
    answer = trimmed(answer);
    if (answer.empty()) return buttons[def].result;
    // An answer naming no button asks again.
    if (const MessageBoxButton* b = matchButton(buttons, answer)) return b->result;
  }
}

int RecordingMessageBox::show(const MessageBoxRequest& request) {
  shown_.push_back(request);
  // With nothing scripted the box answers as the terminal would on an empty line: the default
  // button.
  if (answers_.empty()) return defaultAnswer(request.style);
  int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void RecordingMessageBox::scriptAnswers(std::vector<int> answers) {
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void RecordingMessageBox::clear() {
  shown_.clear();
  answers_.clear();
}

void setMessageBoxBackend(std::shared_ptr<MessageBoxBackend> backend) {
  std::lock_guard lock(backendMutex);
  currentBackend = std::move(backend);
}

std::shared_ptr<MessageBoxBackend> messageBoxBackend() {
  std::lock_guard lock(backendMutex);
  if (!currentBackend) currentBackend = std::make_shared<TerminalMessageBox>();
  return currentBackend;
}

int messageBox(const Text& prompt, int style, const Text& title) {
  auto backend = messageBoxBackend();
  std::lock_guard lock(showMutex);
  return backend->show(MessageBoxRequest{prompt, style, title});
}

}  // namespace vel
