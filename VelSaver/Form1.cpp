/*
 * Builds the hidden front's target from argv, reads the timeout override, paces ticks on the
 * steady clock, and runs the tick loop. The loop polls a DialogWatcher until the target's end
 * condition holds; the pacer's elapsed time counts from its construction.
 */
#include "VelSaver/Form1.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <thread>

#include "vel/platform/text.h"

namespace vel::saver {

Text commandLineText(int argc, char** argv) {
  std::string line;
  // Starts at 1 to skip the program name; arguments "a" and "b c" join to "a b c".
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return fromUtf8(line);
}

std::optional<SaveTarget> targetFromCommandLine(const Text& commandLine) {
  if (trimSpaces(commandLine).empty()) return std::nullopt;
  if (folderExists(commandLine)) {
    Text folder = commandLine;
    if (!folder.ends_with(u'/')) folder += u'/';
    return SaveTarget{SaveTarget::Kind::kNumberedInFolder, folder};
  }
  return SaveTarget{SaveTarget::Kind::kExactFile, commandLine + u".pdf"};
}

std::chrono::milliseconds exactTargetTimeout() {
  const char* value = std::getenv(kExactTargetTimeoutVariable);
  if (!value) return kExactTargetTimeout;
  long long ms = 0;
  std::string_view text(value);
  // Only a whole non-negative decimal is taken: "250" gives 250 ms, while "250ms", "" or "-5" fall
  // back to 60 s.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (error != std::errc() || end != text.data() + text.size() || ms < 0)
    return kExactTargetTimeout;
  return std::chrono::milliseconds(ms);
}

void SteadyPacer::wait(std::chrono::milliseconds interval) {
  std::this_thread::sleep_for(interval);
}

std::chrono::milliseconds SteadyPacer::elapsed() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_);
}

HiddenEnd runWatcher(DialogWatcher& watcher, TickPacer& pacer, std::chrono::milliseconds timeout,
                     const std::function<bool()>& keepGoing) {
  bool exact = watcher.target().kind == SaveTarget::Kind::kExactFile;
  while (keepGoing()) {
    // A numbering target never returns from inside the loop, so it ends only when keepGoing turns
    // false.
    if (watcher.tick().savesPressed > 0 && exact) return HiddenEnd::kAnswered;
    if (exact && pacer.elapsed() >= timeout) return HiddenEnd::kTimedOut;
    pacer.wait(kHiddenTickInterval);
  }
  return HiddenEnd::kStoppedOutside;
}

}  // namespace vel::saver
