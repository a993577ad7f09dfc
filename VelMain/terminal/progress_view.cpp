/*
 * The kernel paints into two TerminalPicture bars and three MemoryLabels through the public
 * members. The pictures write to discard_, a stream with no buffer, so their own refreshes show
 * nothing. The view composes the single line itself and rewrites it on err_, tracking shown_ and
 * shownColumns_.
 */
#include "VelMain/terminal/progress_view.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <ostream>

#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::app {

ProgressView::ProgressView(std::ostream& err, bool draw, BarStyle style, int barColumns)
    : err_(err), draw_(draw), style_(style) {
  // When nothing is drawn, the public members stay empty and every redraw returns at once.
  if (!draw_) return;
  drawingPicture_ = std::make_shared<TerminalPicture>(barColumns, discard_, style_);
  batchPicture_ = std::make_shared<TerminalPicture>(barColumns, discard_, style_);
  drawingBar = drawingPicture_;
  batchBar = batchPicture_;
  drawingLabel = Variant(ObjectRef(drawingTime_));
  batchLabel = Variant(ObjectRef(batchTime_));
  elapsedLabel = Variant(ObjectRef(elapsed_));
}

void ProgressView::redrawRun() {
  if (!draw_) return;
  show(fmt::format("{} {}  all {} {}  elapsed {} ", drawingPicture_->render(),
                   toUtf8(drawingTime_->Caption()), batchPicture_->render(),
                   toUtf8(batchTime_->Caption()), toUtf8(elapsed_->Caption())));
}

void ProgressView::redrawWorkers(double drawingsDone, std::size_t finished, std::size_t total) {
  if (!draw_ || total == 0) return;
  // The fraction goes to the kernel's painter; for example, 2.5 drawings done of 10 fills a
  // quarter of the bar.
  DrawProcEx(batchBar, static_cast<Single>(drawingsDone / static_cast<double>(total)), 0, nullptr);
  auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
  show(fmt::format("all {} {} of {} drawings  elapsed {} ", batchPicture_->render(), finished,
                   total, TimeConvert(static_cast<Long>(seconds.count()))));
}

void ProgressView::endLine() {
  if (shown_) fmt::print(err_, "\n");
  // With shownColumns_ back at 0, the next line starts without blank padding.
  shown_ = false;
  shownColumns_ = 0;
}

void ProgressView::show(const std::string& utf8) {
  rewriteLine(err_, utf8, style_, shownColumns_);
  shown_ = true;
}

}  // namespace vel::app
