// The hidden front: the save target from the command line and the watcher run on a 500 ms timer,
// with no window of its own. The engine starts one instance per frame with the frame's output
// path (without extension); that instance answers that frame's dialog and ends. A start with an
// existing folder numbers every dialog's file into it until the process is ended.
#pragma once

#include <chrono>
#include <optional>

#include "VelSaver/GetCmbText.h"
#include "vel/automation.h"

namespace vel::saver {

inline constexpr std::chrono::milliseconds kHiddenTickInterval{500};
// How long an instance for one frame waits for its dialog before it ends by itself.
inline constexpr std::chrono::milliseconds kExactTargetTimeout{60000};
// Shortens that wait (tests); milliseconds.
inline constexpr char kExactTargetTimeoutVariable[] = "VELSAVER_TIMEOUT_MS";

inline constexpr char16_t kArgumentErrorText[] = u"参数错误！";
inline constexpr char16_t kErrorTitle[] = u"错误：";

// The whole argument text, as the command line carried it; the arguments a shell split at blanks
// joined again with one blank.
Text commandLineText(int argc, char** argv);

// An existing folder is a numbering target (the folder with a separator appended unless it ends
// with one); any other text is the engine's output path, whose PDF is that path + ".pdf". Blanks
// and quotes are part of the path. Empty: no target.
std::optional<SaveTarget> targetFromCommandLine(const Text& commandLine);

// The wait for the frame's dialog: VELSAVER_TIMEOUT_MS when set to a number, else 60 s.
std::chrono::milliseconds exactTargetTimeout();

// Paces the ticks: waits between them and tells the time gone since the start.
class TickPacer {
 public:
  virtual ~TickPacer() = default;
  virtual void wait(std::chrono::milliseconds interval) = 0;
  virtual std::chrono::milliseconds elapsed() = 0;
};

class SteadyPacer final : public TickPacer {
 public:
  void wait(std::chrono::milliseconds interval) override;
  std::chrono::milliseconds elapsed() override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

enum class HiddenEnd {
  kAnswered,        // an exact target's dialog was saved
  kTimedOut,        // an exact target's dialog never came
  kStoppedOutside,  // `keepGoing` said stop (a numbering instance runs until then)
};

// Ticks until the end that suits the target. `keepGoing` is asked before every tick; the
// program passes one that holds until a termination signal.
HiddenEnd runWatcher(DialogWatcher& watcher, TickPacer& pacer, std::chrono::milliseconds timeout,
                     const std::function<bool()>& keepGoing);

}  // namespace vel::saver
