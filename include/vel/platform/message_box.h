// Modal message boxes, behind a backend so that a terminal program, a window program and a test
// each answer them their own way. Style and result values are the runtime's.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "vel/automation.h"

namespace vel {

namespace mb {
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
inline constexpr int kButtonMask = 0x0F;
inline constexpr int kIconMask = 0x70;
inline constexpr int kDefaultButton2 = 256;
inline constexpr int kDefaultButton3 = 512;
inline constexpr int kDefaultButtonMask = 0x300;

inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAbort = 3;
inline constexpr int kRetry = 4;
inline constexpr int kIgnore = 5;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace mb

struct MessageBoxRequest {
  Text prompt;
  int style = mb::kOkOnly;
  Text title;
};

class VEL_API MessageBoxBackend {
 public:
  virtual ~MessageBoxBackend();
  virtual int show(const MessageBoxRequest& request) = 0;
};

// Prints the title on a line of its own, then the prompt, to stderr. On a terminal it asks for
// the answer of a Yes/No or OK/Cancel box; otherwise it takes the default button (the first)
// without waiting.
class VEL_API TerminalMessageBox : public MessageBoxBackend {
 public:
  int show(const MessageBoxRequest& request) override;
};

// Keeps every box shown; answers from a script of results, then with the default button.
class VEL_API RecordingMessageBox : public MessageBoxBackend {
 public:
  int show(const MessageBoxRequest& request) override;
  void scriptAnswers(std::vector<int> answers);
  const std::vector<MessageBoxRequest>& shown() const { return shown_; }
  void clear();

 private:
  std::vector<MessageBoxRequest> shown_;
  std::deque<int> answers_;
};

// A box's buttons, left to right: the result each gives and its name, which a terminal answer
// may give.
struct MessageBoxButton {
  int result;
  const char* label;
};
VEL_API std::vector<MessageBoxButton> messageBoxButtons(int style);
// The default button's place among them.
VEL_API std::size_t defaultButtonIndex(int style);
// The result of closing a box without pressing a button (Esc, the window's close box): Cancel
// where the box has it, OK for a box with only OK; nothing for a box that must be answered with a
// button (Yes/No, Abort/Retry/Ignore).
VEL_API std::optional<int> dismissResult(int style);

// The default button's result for a style: the first button (OK for OK boxes, Yes for Yes/No
// boxes) unless the style names the second or third as the default.
VEL_API int defaultAnswer(int style);

// Process-wide backend; the terminal one until a program or test sets another.
VEL_API void setMessageBoxBackend(std::shared_ptr<MessageBoxBackend> backend);
VEL_API std::shared_ptr<MessageBoxBackend> messageBoxBackend();

VEL_API int messageBox(const Text& prompt, int style = mb::kOkOnly, const Text& title = u"");

}  // namespace vel
