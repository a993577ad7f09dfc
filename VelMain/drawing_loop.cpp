#include "VelMain/drawing_loop.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <filesystem>
#include <ostream>

#include "VelMain/drawing_open.h"
#include "VelMain/failure_text.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::app {
namespace {

std::string hostPath(const std::string& drawing, bool absolute) {
  if (!absolute) return drawing;
  std::error_code ec;
  return std::filesystem::absolute(std::filesystem::path(drawing), ec).string();
}

// Runs one step on the drawing; a Failure is reported against the drawing and makes it false.
template <class Step>
bool reported(const std::string& path, std::ostream& err, Step&& step) {
  try {
    return step();
  } catch (const Failure& f) {
    fmt::print(err, "velora: {}: {}\n", path, failureText(f));
    return false;
  }
}

}  // namespace

DrawingTally forEachDrawing(Session& session, const std::vector<std::string>& drawings,
                            const DrawingLoop& loop, const DrawingWork& work, std::ostream& err) {
  DrawingTally tally;
  tally.drawings = drawings.size();
  for (std::size_t index = 0; index < drawings.size(); ++index) {
    if (loop.stopRequested && loop.stopRequested()) break;
    const std::string& path = drawings[index];
    core::DocRef doc;
    std::string reason;
    if (!openDrawing(session, hostPath(path, loop.openByAbsolutePath), doc, reason)) {
      fmt::print(err, "velora: cannot open {}: {}\n", path, reason);
      continue;
    }
    // What the reader repaired (the drawing is whole, but the file that came in was not), and
    // after the work what a plot left out of its sheets.
    std::size_t told = 0;
    auto tellWarnings = [&] {
      std::vector<Text> warnings = host::drawingWarnings(doc);
      for (; told < warnings.size(); ++told)
        fmt::print(err, "velora: {}: warning: {}\n", path, toAnsi(warnings[told]));
    };
    tellWarnings();
    OpenDrawing drawing{doc, path, index};
    bool done = reported(path, err, [&] { return work(drawing); });
    tellWarnings();
    if (done && loop.whenDone == WhenDone::kSaveAndClose)
      done = reported(path, err, [&] {
        doc->Save();
        return true;
      });
    if (loop.whenDone != WhenDone::kWorkCloses) {
      try {
        doc->Close(kFalse);
      } catch (const Failure&) {
      }
    }
    if (done) ++tally.done;
  }
  return tally;
}

}  // namespace vel::app
