/*
 * Runs the plot command: reads the schemes, prepares the output folder, then lets the drawing loop
 * open each drawing and hands it to the kernel's batch plot, drawing progress on stderr. Ctrl-C
 * only sets a flag; the event pump, called at the kernel's yields, turns it into one cancel
 * request and stops redrawing, and the loop's stop check reads the same result so no later drawing
 * starts. `plotCommand` binds the options to a shared job that its run closure later passes to
 * `runPlot`.
 */
#include "VelMain/plot_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ostream>

#include "VelMain/drawing_arguments.h"
#include "VelMain/drawing_loop.h"
#include "VelMain/scheme_location.h"
#include "VelMain/shared_options.h"
#include "VelMain/terminal_picture.h"
#include "vel/platform/clock.h"
#include "vel/platform/event_pump.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

// Set by the signal handler and read by the event pump; `volatile sig_atomic_t` is the type a
// handler may write.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) {
  // The handler does nothing more than set the flag: the work is done later in the event pump.
  interrupted = 1;
}

// Ctrl-C only asks: the batch plot stops at its next yield, after the frame it is plotting.
class InterruptAsksToCancel {
 public:
  InterruptAsksToCancel() {
    // Cleared so that an interrupt left from an earlier run does not cancel this one.
    interrupted = 0;
    previous_ = std::signal(SIGINT, onInterrupt);
  }
  // Puts back whatever handler was installed before, when the scope ends.
  ~InterruptAsksToCancel() { std::signal(SIGINT, previous_); }
  // Not copyable, so the earlier handler cannot be put back twice.
  InterruptAsksToCancel(const InterruptAsksToCancel&) = delete;
  InterruptAsksToCancel& operator=(const InterruptAsksToCancel&) = delete;

 private:
  void (*previous_)(int) = SIG_DFL;
};

// Width in terminal columns of each of the two bars.
constexpr int kBarColumns = 24;

// The two bars and three times of the batch, redrawn as one terminal line at every yield.
class ProgressLine {
 public:
  // Without `draw` the pictures, bars and labels stay empty, and `redraw` does nothing.
  ProgressLine(std::ostream& err, bool draw) : err_(err), draw_(draw) {
    if (!draw_) return;
    // The line is drawn here, both bars together; the pictures' own refreshes go nowhere.
    BarStyle style = barStyleFor(STDERR_FILENO);
    // Both pictures write to `discard_`, which has no buffer, so their own output is dropped.
    drawingPicture_ = std::make_shared<TerminalPicture>(kBarColumns, discard_, style);
    batchPicture_ = std::make_shared<TerminalPicture>(kBarColumns, discard_, style);
    drawingBar = drawingPicture_;
    batchBar = batchPicture_;
    // The labels reach the kernel as Variants wrapping these objects; the kernel sets their
    // captions, and `redraw` reads them back.
    drawingLabel = Variant(ObjectRef(drawingTime_));
    batchLabel = Variant(ObjectRef(batchTime_));
    elapsedLabel = Variant(ObjectRef(elapsed_));
  }

  void redraw() {
    if (!draw_) return;
    // The carriage return rewrites the same terminal line each time rather than adding lines.
    fmt::print(err_, "\r{} {}  all {} {}  elapsed {} ", drawingPicture_->render(),
               toUtf8(drawingTime_->Caption()), batchPicture_->render(),
               toUtf8(batchTime_->Caption()), toUtf8(elapsed_->Caption()));
    err_.flush();
    shown_ = true;
  }

  // Ends the bar's line so that the next message starts on a line of its own.
  void endLine() {
    // A newline is written only when a bar line is pending, so messages never follow a blank line.
    if (shown_) fmt::print(err_, "\n");
    shown_ = false;
  }

  core::PictureBoxRef drawingBar, batchBar;
  Variant drawingLabel, batchLabel, elapsedLabel;

 private:
  std::ostream& err_;
  // A null buffer puts the stream in a failed state, so every write to it is dropped.
  std::ostream discard_{nullptr};
  bool draw_;
  bool shown_ = false;
  std::shared_ptr<TerminalPicture> drawingPicture_, batchPicture_;
  std::shared_ptr<MemoryLabel> drawingTime_ = std::make_shared<MemoryLabel>();
  std::shared_ptr<MemoryLabel> batchTime_ = std::make_shared<MemoryLabel>();
  std::shared_ptr<MemoryLabel> elapsed_ = std::make_shared<MemoryLabel>();
};

// Flags become 1/0 integers, and Overwrite becomes `kTrue`/`kFalse`; the folder here is the run's,
// replaced per drawing later.
PlotOptions optionsOf(const PlotJob& job, const std::string& outputFolder) {
  PlotOptions o;
  o.ArrangeText = job.arrange;
  o.AutoRotate = job.autoRotate ? 1 : 0;
  o.Rotate180 = job.rotate180 ? 1 : 0;
  o.ToFile = job.toFile ? 1 : 0;
  o.PdfMode = static_cast<Integer>(job.pdfMode);
  o.NameRule = job.nameRule;
  o.OutputFolder = outputFolder;
  o.Overwrite = job.overwrite ? kTrue : kFalse;
  return o;
}

// The frame block names of the schemes in use, trimmed, each once, in alphabetical order.
std::vector<std::string> frameBlockNames(const VArray<PlotScheme>& schemes) {
  std::vector<Text> names;
  for (Long i = schemes.lbound(); i <= schemes.ubound(); ++i) {
    // Only schemes in use can supply frame blocks.
    if (schemes[i].IsUse != kTrue) continue;
    // Names are separated by ';'; a repeat in another case ("A4", "a4") is dropped, keeping the
    // first spelling.
    for (const Text& name : splitText(schemes[i].BlockName, u";")) {
      Text trimmed = trimSpaces(name);
      bool known = std::any_of(names.begin(), names.end(),
                               [&](const Text& n) { return equalsIgnoreCase(n, trimmed); });
      if (!trimmed.empty() && !known) names.push_back(trimmed);
    }
  }
  // Sorted ignoring case, then turned back to the terminal's code page for printing.
  std::sort(names.begin(), names.end(),
            [](const Text& a, const Text& b) { return compareIgnoreCase(a, b) < 0; });
  std::vector<std::string> out;
  for (const Text& n : names) out.push_back(toAnsi(n));
  return out;
}

// The batch plot counts a drawing without frames as done, having plotted nothing; here it is not
// plotted. True also when frame detection fails: the batch plot then tells why.
bool hasFrames(core::DocRef& doc, VArray<PlotScheme>& schemes, const PlotOptions& options) {
  VArray<core::EntityRef> frames;
  PlotOptions detection = options;
  // The arrangement setting is replaced because only the number of frames is needed here.
  detection.ArrangeText = "0;0;1";  // any valid order: only the count is wanted
  Long n = GetDrawBoxs(doc, frames, schemes, detection);
  AnsiText description;
  // False only when detection finds nothing and reports no error; an error lets the batch plot run
  // and report it.
  return n > 0 || VelLastError(description) != 0;
}

}  // namespace

int runPlot(Session& session, const PlotJob& job, std::ostream& out, std::ostream& err) {
  VArray<PlotScheme> schemes;
  // Unreadable schemes end the run with status 1, after `readSchemes` has said why.
  if (!readSchemes(job.schemeFile, schemes, err)) return 1;
  std::error_code ec;
  // "<FilePath>" stands for each drawing's own folder; the kernel resolves it per drawing.
  const bool ownFolders = job.outputFolder.find("<FilePath>") != std::string::npos;
  // A "<FilePath>" template is kept as given for the kernel to resolve; any other folder is made
  // absolute.
  fs::path folder = ownFolders ? fs::path(job.outputFolder) : fs::absolute(job.outputFolder, ec);
  if (!ownFolders) {
    fs::create_directories(folder, ec);
    // `is_directory` also catches a plain file already standing at that path.
    if (ec || !fs::is_directory(folder)) {
      fmt::print(err, "velora: cannot create the output folder {}\n", job.outputFolder);
      return 1;
    }
  }
  // One `options` serves every drawing; `plotDrawing` overwrites its folder for each drawing.
  PlotOptions options = optionsOf(job, folder.string());

  ProgressLine progress(err, job.showProgress);
  InterruptAsksToCancel interrupt;
  // Set only by the event pump, so a cancel takes effect at the kernel's next yield.
  bool cancelAsked = false;
  // The first yield after Ctrl-C asks the kernel once to cancel, ends the bar line and prints a
  // note; later yields neither repeat it nor redraw, so the note stays visible.
  setEventPump([&] {
    if (interrupted && !cancelAsked) {
      cancelAsked = true;
      CancelPlot(kTrue);
      progress.endLine();
      fmt::print(err, "velora: stopping after the frame being plotted\n");
    }
    if (!cancelAsked) progress.redraw();
  });

  std::vector<DrawingArgument> drawings = expandDrawingArguments(job.drawings, job.recursive, err);
  // One start time for the whole run, so the elapsed time covers every drawing.
  Variant batchStart(nowAsDate());
  // The total handed to every batch-plot call for the batch bar, and printed in the closing line.
  const Long count = static_cast<Long>(drawings.size());
  DrawingLoop loop;
  loop.whenDone = WhenDone::kWorkCloses;
  loop.openByAbsolutePath = true;
  // Once a cancel has been asked, the loop is told to stop before the next drawing.
  loop.stopRequested = [&] { return cancelAsked; };
  // Returns true only when the batch plot reports it finished; every false path first prints why.
  auto plotDrawing = [&](OpenDrawing& drawing) {
    if (!hasFrames(drawing.doc, schemes, options)) {
      std::vector<std::string> names = frameBlockNames(schemes);
      // Two messages: no scheme in use names any block, or none of the named blocks occurs in the
      // drawing.
      if (names.empty())
        fmt::print(err, "velora: no frames: no plot scheme in use names a frame block\n");
      else
        fmt::print(err, "velora: no frames: none of the blocks {} occurs in {}\n",
                   fmt::join(names, ", "), drawing.path);
      // Closed without saving; a failure to close is dropped, so the message printed stays the
      // reason shown.
      try {
        drawing.doc->Close(kFalse);
      } catch (const Failure&) {
      }
      return false;
    }
    // Drawings found below a folder argument keep their sub-folder below the output folder, so
    // that drawings of one name in different folders never replace each other's output.
    const std::string& subfolder = drawings[drawing.index].subfolder;
    if (!ownFolders) {
      // Output folder "/o" with sub-folder "a/b" gives "/o/a/b".
      fs::path own = subfolder.empty() ? folder : folder / subfolder;
      std::error_code made;
      fs::create_directories(own, made);
      if (made) {
        fmt::print(err, "velora: cannot create the output folder {}\n", own.string());
        try {
          drawing.doc->Close(kFalse);
        } catch (const Failure&) {
        }
        return false;
      }
      // Set on every drawing, so a drawing without a sub-folder does not inherit the previous
      // drawing's folder.
      options.OutputFolder = own.string();
    }
    // The batch plot plots the application's active drawing: the one just opened.
    VBool done =
        BatchPlot(session.app, schemes, options, job.pdfPrinter, progress.drawingBar,
                  progress.drawingLabel, progress.batchBar, progress.batchLabel,
                  progress.elapsedLabel, static_cast<Long>(drawing.index), count, batchStart);
    // Ends the bar line before the outcome is printed.
    progress.endLine();
    if (done == kTrue) {
      fmt::print(out, "{}: plotted\n", drawing.path);
      return true;
    }
    // A cancel is told apart from a plot that failed by itself.
    if (!cancelAsked)
      fmt::print(err, "velora: {} was not plotted to its end\n", drawing.path);
    else
      fmt::print(err, "velora: {} stopped after its current frame\n", drawing.path);
    return false;
  };
  DrawingTally tally = forEachDrawing(session, drawingPaths(drawings), loop, plotDrawing, err);
  // The pump captures `progress` and `cancelAsked`, locals of this function, so it is cleared
  // before they go.
  setEventPump(nullptr);

  // E.g. "3 of 4 drawings plotted; output in /o"; one drawing gives "drawing".
  fmt::print(out, "{} of {} drawing{} plotted; output in {}\n", tally.done, count,
             count == 1 ? "" : "s", ownFolders ? "each drawing's folder" : folder.string());
  if (cancelAsked) fmt::print(err, "velora: cancelled\n");
  // The exit status is taken from the tally of the loop.
  return tally.exitStatus();
}

CommandRegistration plotCommand() {
  return {
      .name = "plot",
      .help =
          "Plot every frame of each drawing with its scheme: to the scheme's device, to plot files "
          "(--to-file) or, for the PDF printer, to PDF through Ghostscript, merged as --pdf-mode "
          "says. Ctrl-C stops after the frame being plotted.",
      .define = [](CLI::App& command) -> CommandRun {
        // The job is shared because the options write into its fields and the run closure keeps it
        // after `define` returns.
        auto job = std::make_shared<PlotJob>();
        addSchemesOption(command, job->schemeFile);
        command
            .add_option("--out", job->outputFolder,
                        "Output folder; <FilePath> means each drawing's own folder")
            ->capture_default_str();
        // Values outside 0 to 2 are refused by the parser.
        command
            .add_option("--pdf-mode", job->pdfMode,
                        "0 a PDF per frame (DRAWING-001.pdf...), 1 one PDF per drawing, 2 one PDF "
                        "per run of frames with the same --name-rule attribute value")
            ->check(CLI::Range(0, 2))
            ->capture_default_str();
        command
            .add_option("--name-rule", job->nameRule,
                        "In --pdf-mode 2, <Att:TAG> names each PDF after the frame attribute TAG")
            ->capture_default_str();
        addArrangeOption(command, job->arrange);
        command.add_flag("--to-file", job->toFile, "Every frame to a plot file DRAWING-001.plt...");
        command.add_flag("--auto-rotate", job->autoRotate,
                         "Turn portrait frames on wide paper (and landscape on tall) by 90°");
        command.add_flag("--rotate180", job->rotate180, "Turn every plot by a further 180°");
        command.add_flag("--overwrite", job->overwrite,
                         "Replace existing outputs (default: keep one .bak copy)");
        command
            .add_option("--pdf-printer", job->pdfPrinter,
                        "Devices whose name contains this text take the PDF route")
            ->capture_default_str();
        addRecursiveOption(command, job->recursive);
        addDrawingsArgument(command, job->drawings);
        return [job](Session& session, std::ostream& out, std::ostream& err) {
          // Progress is drawn only when stderr is a terminal, decided when the command runs.
          job->showProgress = isatty(STDERR_FILENO) != 0;
          return runPlot(session, *job, out, err);
        };
      }};
}

}  // namespace vel::app
