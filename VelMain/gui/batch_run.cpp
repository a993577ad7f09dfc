#include "VelMain/gui/batch_run.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "VelMain/plot/output_clashes.h"
#include "VelMain/plot/output_lock.h"
#include "VelMain/plot/plot_report.h"
#include "vel/platform/clock.h"
#include "vel/platform/event_pump.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::app::gui {
namespace {

namespace fs = std::filesystem;

// Lines the plot wrote for one drawing, without the program's "velora: " prefix: the row shows
// them beside the drawing they belong to, which they name by its file name only.
std::string reasonFrom(const std::string& text, const std::string& drawing = {}) {
  std::string reason;
  std::istringstream lines(text);
  const std::string name = fs::path(drawing).filename().string();
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("velora: ", 0) == 0) line.erase(0, 8);
    for (std::size_t at; !drawing.empty() && (at = line.find(drawing)) != std::string::npos;)
      line.replace(at, drawing.size(), name);
    if (line.empty()) continue;
    if (!reason.empty()) reason += "; ";
    reason += line;
  }
  return reason;
}

std::string utf8(const std::string& ansi) {
  return toUtf8(fromAnsi(ansi));
}

// Restores the event pump the window had before the run, whatever way the run ends.
struct PumpDuringRun {
  explicit PumpDuringRun(std::function<void()> pump) { setEventPump(std::move(pump)); }
  ~PumpDuringRun() { setEventPump(nullptr); }
};

}  // namespace

void BatchRun::cancel() {
  if (!running_ || cancelled_) return;
  cancelled_ = true;
  CancelPlot(kTrue);
}

BatchSummary BatchRun::run(PlotBars& bars, const std::function<void()>& pump) {
  BatchSummary summary;
  summary.total = list_.size();
  if (list_.size() == 0) {
    summary.problem = "图纸列表是空的：请先添加图纸";
    return summary;
  }
  if (schemes_.size() == 0) {
    summary.problem = "没有出图方案：请先添加方案";
    return summary;
  }
  if (std::string why = problemWith(choices_); !why.empty()) {
    summary.problem = why;
    return summary;
  }

  PlotSetup setup;
  setup.schemes = schemes_.schemes();
  setup.ownFolders = choices_.outputFolder.find("<FilePath>") != std::string::npos;
  std::error_code ec;
  const fs::path given = fs::path(choices_.outputFolder);
  setup.folder = setup.ownFolders ? given : fs::absolute(given, ec);
  if (!setup.ownFolders) {
    fs::create_directories(setup.folder, ec);
    if (ec || !fs::is_directory(setup.folder)) {
      summary.problem = "无法创建输出目录 " + choices_.outputFolder;
      return summary;
    }
  }
  // Held to the end of the run, as the command line holds it: two runs into one folder would
  // move each other's backups away and merge each other's frames.
  std::ostringstream lockErr;
  std::optional<OutputFolderLock> lock = setup.ownFolders
                                             ? std::optional<OutputFolderLock>()
                                             : OutputFolderLock::take(setup.folder, false, lockErr);
  if (!setup.ownFolders && !lock) {
    summary.problem = reasonFrom(lockErr.str());
    return summary;
  }
  // Resolved once, here, as the command line does; each drawing's sub-folder goes below it.
  setup.options = plotOptionsOf(choices_, setup.folder.string());
  setup.pdfPrinter = pdfPrinterOf(choices_);

  std::vector<DrawingArgument> drawings;
  for (const Text& path : list_.paths()) drawings.push_back({toAnsi(path), {}});
  // Two drawings of one name would write the same outputs: each gets a folder of its own.
  if (!setup.ownFolders) separateClashingOutputs(drawings);

  list_.clearResults();
  running_ = true;
  cancelled_ = false;
  PlotList plotList{drawings, {}, Variant(nowAsDate())};
  for (std::size_t i = 0; i < drawings.size(); ++i) plotList.chosen.push_back(i);
  const Date started = nowAsDate();
  std::ostringstream out, err;
  PlotReport report;
  {
    PumpDuringRun during([&] {
      pump();
      // The kernel clears the cancel flag as each drawing starts: a cancel asked while a
      // drawing was being opened is asked again, so that drawing stops too.
      if (cancelled_) CancelPlot(kTrue);
    });
    plotDrawings(
        session_, setup, bars, plotList, [&] { return cancelled_; },
        [&](std::size_t position, DrawingOutcome& outcome) {
          RowResult result;
          result.plotted = outcome.status == DrawingStatus::kPlotted;
          result.frames = outcome.frames;
          for (const std::string& o : outcome.outputs) result.outputs.push_back(utf8(o));
          result.reason = utf8(reasonFrom(err.str(), drawings[position].path));
          // Stopped by the cancel, not failed: what it made before is kept.
          result.cancelled = !result.plotted && cancelled_;
          err.str({});
          list_.setResult(position, std::move(result));
          report.drawings.push_back(outcome);
          pump();
        },
        out, err);
  }
  running_ = false;
  CancelPlot(kFalse);

  summary.cancelled = cancelled_;
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const std::optional<RowResult>& r = list_.result(i);
    if (r) (r->plotted ? summary.plotted : r->cancelled ? summary.stopped : summary.failed) += 1;
  }
  for (const std::string& folder : outputFolders(report)) summary.folders.push_back(utf8(folder));
  summary.elapsedSeconds = static_cast<long>(wholeSecondsBetween(started, nowAsDate()));
  return summary;
}

std::string summaryText(const BatchSummary& s) {
  if (!s.problem.empty()) return s.problem;
  std::string text = fmt::format("共 {} 张图纸，{} 张出图完成", s.total, s.plotted);
  if (s.failed > 0) text += fmt::format("，{} 张失败", s.failed);
  if (s.cancelled)
    text += fmt::format("；已取消：{} 张出了一部分，{} 张未出图", s.stopped,
                        s.total - s.plotted - s.failed - s.stopped);
  text += fmt::format("。用时 {}。", toUtf8(fromAnsi(TimeConvert(s.elapsedSeconds))));
  if (s.folders.empty()) {
    text += "\n没有生成输出文件。";
  } else {
    text += "\n输出文件在：";
    for (const std::string& folder : s.folders) text += "\n  " + folder;
  }
  return text;
}

std::string rowText(const Text& path, const std::optional<RowResult>& result) {
  std::string text = toUtf8(path);
  if (!result) return text;
  if (result->cancelled)
    text += fmt::format("    【已取消】已出 {} 个文件", result->outputs.size());
  else if (!result->plotted)
    return text + "    【失败】" +
           (result->reason.empty() ? std::string("未出图") : result->reason);
  else
    text += fmt::format("    【完成】{} 幅", result->frames);
  // The files by name; their folders are in the summary.
  constexpr std::size_t kNamed = 3;
  for (std::size_t i = 0; i < result->outputs.size() && i < kNamed; ++i)
    text += (i == 0 ? " → " : "、") + fs::path(result->outputs[i]).filename().string();
  if (result->outputs.size() > kNamed) text += fmt::format(" 等 {} 个文件", result->outputs.size());
  return text;
}

}  // namespace vel::app::gui
