// The walk every drawing command makes over the drawings it was given: open each through the
// host, run the command's work on it, close it (saving when the command edits), and tally how
// many got through. A drawing that does not open or whose work fails is reported and the walk
// goes on with the next, so one bad drawing never costs the others.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/session.h"

namespace vel::app {

// What becomes of a drawing once its work is over.
enum class WhenDone {
  kCloseWithoutSaving,  // reports: the file stays as it was
  kSaveAndClose,        // edits: saved only when the work got through, so nothing half-done is
                        // written; then closed
  kWorkCloses,          // the batch plot closes its drawing itself, and leaves it open on cancel
};

struct DrawingLoop {
  WhenDone whenDone = WhenDone::kCloseWithoutSaving;
  // The host keeps the path it opened a drawing by; the batch plot derives "<FilePath>" from it,
  // so it opens by the absolute path. Messages always name the drawing as given.
  bool openByAbsolutePath = false;
  // Asked before each drawing; true ends the walk there (the batch plot's Ctrl-C).
  std::function<bool()> stopRequested;
};

struct OpenDrawing {
  core::DocRef& doc;
  const std::string& path;  // as given, in the terminal's (the ANSI) code page
  std::size_t index;        // from 0, in the order given
};

// True when the drawing got through. A Failure thrown is reported as "velora: PATH: message"
// and counts as false; a work that returns false has said why itself. The host's warnings about
// the drawing are told as "velora: PATH: warning: ...": those of reading it before the work,
// those the work gave rise to (entities a plot left out) after it.
using DrawingWork = std::function<bool(OpenDrawing& drawing)>;

struct DrawingTally {
  std::size_t drawings = 0;  // given
  std::size_t done = 0;      // opened, worked through (and saved when asked)

  // 0 when every drawing got through, 1 otherwise: one that did not open or failed, or one the
  // walk never reached because it was stopped.
  int exitStatus() const { return done == drawings ? 0 : 1; }
};

DrawingTally forEachDrawing(Session& session, const std::vector<std::string>& drawings,
                            const DrawingLoop& loop, const DrawingWork& work, std::ostream& err);

}  // namespace vel::app
