// What went wrong with single frames and merges in the batch plot of one drawing, gathered while
// the run goes on and told in one message at its end. Pure text work.
#pragma once

#include <vector>

#include "vel/automation.h"

namespace vel::core {

class PlotFailures {
 public:
  // Frame `frame` (1 for the first in sheet order), a reference to block `blockName`, was not
  // plotted, or its output was not made, for the reason `what`.
  void frame(Long frame, const Text& blockName, const Text& what);
  // The PDFs of `frames` did not all arrive in `target`.
  void merge(const std::vector<Long>& frames, const Text& target, const Text& what);

  bool empty() const { return lines_.empty(); }
  // One line per failure, in the order they happened, under a line naming the drawing.
  Text message(const Text& drawingName) const;

 private:
  std::vector<Text> lines_;
};

}  // namespace vel::core
