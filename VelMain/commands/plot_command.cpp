/*
 * Carries out a plot run. runPlot first checks the shard and -j values, reads the schemes and
 * prepares the output folder. It then expands the drawing arguments, locks the folders it writes
 * into, separates clashing outputs and narrows the drawings to the shard. The drawings are plotted
 * either by worker processes, when the plan has more than one part, or one after another in this
 * process through plotHere. A JSON report is rewritten after each drawing and completed at the
 * end. plotCommand defines the options, and --worker sends the process straight to runPlotWorker.
 */
#include "VelMain/commands/plot_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "VelMain/drawing_arguments.h"
#include "VelMain/exit_status.h"
#include "VelMain/interrupt_request.h"
#include "VelMain/plot/output_clashes.h"
#include "VelMain/plot/output_lock.h"
#include "VelMain/plot/plot_drawings.h"
#include "VelMain/plot/plot_report.h"
#include "VelMain/plot/shard_choice.h"
#include "VelMain/scheme_location.h"
#include "VelMain/shared_options.h"
#include "VelMain/terminal/progress_view.h"
#include "VelMain/workers/plot_worker.h"
#include "VelMain/workers/plot_workers.h"
#include "VelMain/workers/worker_contract.h"
#include "VelMain/workers/worker_plan.h"
#include "vel/platform/clock.h"
#include "vel/platform/event_pump.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

// Flags become the kernel's integers, 1 or 0, while Overwrite takes kTrue or kFalse.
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

// A positive request is used as it stands, so -j 4 gives 4; 0 gives the core count, or 1 when the
// system reports none. runPlot refuses negative values before this is reached.
int workerCount(int asked) {
  if (asked > 0) return asked;
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

// The drawings one after another in this process, as the program always has.
bool plotHere(Session& session, const PlotJob& job, PlotSetup& setup,
              const std::vector<DrawingArgument>& drawings, PlotReport& report,
              const std::function<void()>& reportSoFar, std::ostream& out, std::ostream& err) {
  ProgressView progress(err, job.showProgress, barStyleFor(STDERR_FILENO));
  // SIGTERM stops the run as Ctrl-C does, after the frame being plotted, so that the run's
  // temporary files go and no output is left half made.
  InterruptAsksToCancel interrupt(true);
  bool cancelAsked = false;
  // The pump runs during plotting. The first interrupt or termination it sees cancels the plot
  // once, ends the progress line and prints a single notice; after that the progress is no longer
  // redrawn.
  setEventPump([&] {
    if ((interruptAsked() || terminationAsked()) && !cancelAsked) {
      cancelAsked = true;
      CancelPlot(kTrue);
      progress.endLine();
      fmt::print(err, "velora: stopping after the frame being plotted\n");
    }
    if (!cancelAsked) progress.redrawRun();
  });
  PlotBars bars{progress.drawingBar, progress.batchBar,     progress.drawingLabel,
                progress.batchLabel, progress.elapsedLabel, [&] { progress.endLine(); }};
  // Every drawing is chosen, in argument order, and the run is stamped with the current time.
  PlotList list{drawings, {}, Variant(nowAsDate())};
  for (std::size_t i = 0; i < drawings.size(); ++i) list.chosen.push_back(i);
  plotDrawings(
      session, setup, bars, list, [&] { return cancelAsked; },
      [&](std::size_t position, DrawingOutcome& outcome) {
        report.drawings[position] = std::move(outcome);
        reportSoFar();
      },
      out, err);
  // The pump is cleared before returning because its lambda refers to `progress` and
  // `cancelAsked`, which end with this function.
  setEventPump(nullptr);
  return cancelAsked;
}

}  // namespace

int runPlot(Session& session, const PlotJob& job, std::ostream& out, std::ostream& err) {
  // A worker of a -j run is given everything it plots with on stdin.
  if (job.worker) return runPlotWorker(session);
  std::optional<Shard> shard;
  if (!job.shard.empty()) {
    std::string problem;
    shard = parseShard(job.shard, problem);
    if (!shard) {
      fmt::print(err, "velora: {}\n", problem);
      return kExitWrongUsage;
    }
  }
  if (job.workers < 0) {
    fmt::print(err,
               "velora: -j {}: the number of worker processes must be 0 (one per core) or "
               "more\n",
               job.workers);
    return kExitWrongUsage;
  }
  PlotSetup setup;
  if (!readSchemes(job.schemeFile, setup.schemes, err)) return 1;
  std::error_code ec;
  // "<FilePath>" stands for each drawing's own folder; the kernel resolves it per drawing.
  setup.ownFolders = job.outputFolder.find("<FilePath>") != std::string::npos;
  // With <FilePath> the folder is kept as given and not created, since it only becomes a real path
  // per drawing; otherwise it is made absolute and created if it is missing.
  setup.folder = setup.ownFolders ? fs::path(job.outputFolder) : fs::absolute(job.outputFolder, ec);
  if (!setup.ownFolders) {
    fs::create_directories(setup.folder, ec);
    if (ec || !fs::is_directory(setup.folder)) {
      fmt::print(err, "velora: cannot create the output folder {}\n", job.outputFolder);
      return 1;
    }
  }
  setup.options = optionsOf(job, setup.folder.string());
  setup.pdfPrinter = job.pdfPrinter;
  if (!job.reportFile.empty())
    setup.notOutput = fs::absolute(job.reportFile, ec).lexically_normal();

  std::vector<DrawingArgument> drawings = expandDrawingArguments(job.drawings, job.recursive, err);
  // A shard may rightly get none of the drawings; all the arguments together may not.
  if (drawings.empty()) {
    fmt::print(err, "{}", noDrawingLine(job.drawings, job.recursive));
    return kExitFailed;
  }
  // Held until the run's report is written: the output folder, or with "<FilePath>" the folder
  // of each drawing this run plots.
  const LockSharing sharing = shard ? LockSharing::kWithShards : LockSharing::kAlone;
  // lockFolders returns nothing when a lock cannot be had; it waits for another run unless
  // --no-wait was given. Shards of one run lock with kWithShards and so share their folders.
  std::optional<std::vector<OutputFolderLock>> locks;
  if (!setup.ownFolders) {
    locks = lockFolders({setup.folder}, !job.noWait, err, sharing);
    if (!locks) return kExitFailed;
  }
  // Before the shard is taken, so that every shard of a run gives a drawing the same folder.
  std::vector<std::string> separated;
  if (!setup.ownFolders) separated = separateClashingOutputs(drawings);
  if (shard) drawings = drawingsOfShard(std::move(drawings), *shard);
  // With each drawing's own folder as the target, only the folders of this shard's drawings are
  // locked, and only after the shard has been taken.
  if (setup.ownFolders) {
    std::vector<fs::path> folders;
    for (const DrawingArgument& d : drawings)
      folders.push_back(fs::absolute(d.path, ec).parent_path());
    locks = lockFolders(std::move(folders), !job.noWait, err, sharing);
    if (!locks) return kExitFailed;
  }
  for (const std::string& note : separated) fmt::print(out, "{}\n", note);
  PlotReport report;
  report.shard = shard;
  report.complete = false;
  // Every drawing starts with an empty outcome and `complete` stays false, so a report read during
  // the run shows what is still pending.
  for (const DrawingArgument& d : drawings) report.drawings.push_back({d.path, {}, 0, {}});
  // The report is kept as the run goes; one that cannot be written is told once, at the end.
  auto reportSoFar = [&] {
    // Failures to write the report during the run go to a discarded stream; the final write at the
    // end is the one that reports to err.
    std::ostringstream ignored;
    if (!job.reportFile.empty()) writeReport(job.reportFile, report, ignored);
  };
  reportSoFar();

  // When the output goes to plot files, the plan is given PDF mode 0 whatever --pdf-mode says.
  auto plan =
      planWorkers(drawingPaths(drawings), job.toFile ? 0 : job.pdfMode, workerCount(job.workers));
  if (plan.size() > 1) {
    WorkersOutcome outcome =
        plotInWorkers({job.workerProgram, job.showProgress}, jobOf(setup, job.schemeFile), drawings,
                      plan, out, err, [&](std::size_t position, const DrawingOutcome& d) {
                        report.drawings[position] = d;
                        reportSoFar();
                      });
    // The workers' outcomes replace the whole list, including entries the callback had already
    // filled.
    report.drawings = std::move(outcome.drawings);
    report.cancelled = outcome.cancelled;
  } else {
    report.cancelled = plotHere(session, job, setup, drawings, report, reportSoFar, out, err);
  }

  const std::size_t count = drawings.size();
  // Only drawings whose status is kPlotted count, and the run succeeds only when all of them did,
  // so 3 of 4 gives kExitFailed.
  const auto done = static_cast<std::size_t>(
      std::count_if(report.drawings.begin(), report.drawings.end(),
                    [](const DrawingOutcome& d) { return d.status == DrawingStatus::kPlotted; }));
  // Outputs the run's folder does not hold are named too: frames plotted to a device that writes
  // into a folder of its own, PDFs saved where the PDF printer's save dialog was answered.
  std::vector<std::string> elsewhere;
  for (const std::string& folder : outputFolders(report)) {
    // With own folders, an output folder is counted as the run's own when it matches the folder of
    // any drawing; otherwise it must match the single output folder. Any other folder is named in
    // the summary as "and in ...".
    bool ownFolder = false;
    if (setup.ownFolders)
      for (const DrawingOutcome& d : report.drawings) {
        std::error_code ignored;
        fs::path drawingFolder = fs::absolute(d.drawing, ignored).parent_path();
        ownFolder = ownFolder || foldersElsewhere({folder}, drawingFolder.string()).empty();
      }
    else
      ownFolder = foldersElsewhere({folder}, setup.folder.string()).empty();
    if (!ownFolder) elsewhere.push_back(folder);
  }
  fmt::print(out, "{} of {} drawing{} plotted; output in {}{}{}\n", done, count,
             count == 1 ? "" : "s",
             setup.ownFolders ? "each drawing's folder" : setup.folder.string(),
             elsewhere.empty() ? "" : ", and in ", fmt::join(elsewhere, ", "));
  if (report.cancelled) fmt::print(err, "velora: cancelled\n");
  report.exitStatus = done == count ? kExitDone : kExitFailed;
  report.complete = true;
  // A final report that cannot be written turns the run into a failure even when every drawing
  // plotted.
  if (!job.reportFile.empty() && !writeReport(job.reportFile, report, err)) return kExitFailed;
  return report.exitStatus;
}

CommandRegistration plotCommand() {
  return {
      .name = "plot",
      .help =
          "Plot every frame of each drawing with its scheme: to the scheme's device, to plot files "
          "(--to-file) or, for the PDF printer, to PDF through Ghostscript, merged as --pdf-mode "
          "says. Ctrl-C or SIGTERM stops after the frame being plotted.",
      .define = [](CLI::App& command) -> CommandRun {
        // The job sits in a shared_ptr so that the option bindings and the returned run closure
        // see the same parsed values.
        auto job = std::make_shared<PlotJob>();
        addSchemesOption(command, job->schemeFile);
        command
            .add_option("--out", job->outputFolder,
                        "Output folder; <FilePath> means each drawing's own folder")
            ->capture_default_str();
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
        command
            .add_option("-j,--jobs", job->workers,
                        "Plot in N worker processes (0: one per core); outputs, messages and exit "
                        "status are those of a run in one process")
            ->capture_default_str();
        command.add_option("--shard", job->shard,
                           "I/N: plot only shard I (0 to N-1) of N: the drawings whose position in "
                           "the sorted list of all the arguments' drawings leaves I divided by N");
        command.add_flag("--no-wait", job->noWait,
                         "When another run is writing into the output folder, fail at once "
                         "instead of waiting for it to end");
        command.add_option("--report", job->reportFile,
                           "Write what became of each drawing to FILE as JSON, after each "
                           "drawing; \"complete\" is false until the run has ended");
        // How a run with -j starts its workers, which read their job on stdin; not for people.
        command.add_flag("--worker", job->worker)->group("");
        addRecursiveOption(command, job->recursive);
        addDrawingsArgument(command, job->drawings);
        return [job](Session& session, std::ostream& out, std::ostream& err) {
          // Progress is shown only when stderr is a terminal, and this is decided at run time
          // rather than by any option.
          job->showProgress = isatty(STDERR_FILENO) != 0;
          return runPlot(session, *job, out, err);
        };
      }};
}

}  // namespace vel::app
