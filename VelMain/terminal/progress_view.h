// The progress of `velora plot` on the terminal: one line on standard error, redrawn in place and
// ended before any message so that the message starts a line of its own. In one process it holds
// the drawing's bar and time left and the batch's bar and time left, which the kernel paints, and
// the time since the start; with worker processes the batch's bar, the drawings finished and the
// time since the start. Nothing is drawn when `draw` is false (standard error is no terminal).
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

#include "VelMain/terminal/terminal_picture.h"
#include "vel/controls.h"
#include "vel/velcore.h"

namespace vel::app {

class ProgressView {
 public:
  // `style` as barStyleFor gives it for standard error.
  ProgressView(std::ostream& err, bool draw, BarStyle style, int barColumns = 24);

  // What the kernel paints into in a run in one process; empty when nothing is drawn.
  core::PictureBoxRef drawingBar, batchBar;
  Variant drawingLabel, batchLabel, elapsedLabel;

  // The line of a run in one process, from what the kernel painted last.
  void redrawRun();
  // The line of a run in workers: `drawingsDone` counts the drawings being plotted by their part
  // done, so the bar moves between two drawings' ends.
  void redrawWorkers(double drawingsDone, std::size_t finished, std::size_t total);
  void endLine();

 private:
  void show(const std::string& utf8);

  std::ostream& err_;
  std::ostream discard_{nullptr};  // the pictures' own refreshes: the line is drawn here
  bool draw_;
  BarStyle style_;
  bool shown_ = false;
  std::size_t shownColumns_ = 0;
  std::shared_ptr<TerminalPicture> drawingPicture_, batchPicture_;
  std::shared_ptr<MemoryLabel> drawingTime_ = std::make_shared<MemoryLabel>();
  std::shared_ptr<MemoryLabel> batchTime_ = std::make_shared<MemoryLabel>();
  std::shared_ptr<MemoryLabel> elapsed_ = std::make_shared<MemoryLabel>();
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vel::app
