#include "VelMain/plot/plot_drawings.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <ostream>

#include "VelMain/drawing_loop.h"
#include "VelMain/plot/plot_outputs.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

// The frame block names of the schemes in use, trimmed, each once, in alphabetical order.
std::vector<std::string> frameBlockNames(const VArray<PlotScheme>& schemes) {
  std::vector<Text> names;
  for (Long i = schemes.lbound(); i <= schemes.ubound(); ++i) {
    if (schemes[i].IsUse != kTrue) continue;
    for (const Text& name : splitText(schemes[i].BlockName, u";")) {
      Text trimmed = trimSpaces(name);
      bool known = std::any_of(names.begin(), names.end(),
                               [&](const Text& n) { return equalsIgnoreCase(n, trimmed); });
      if (!trimmed.empty() && !known) names.push_back(trimmed);
    }
  }
  std::sort(names.begin(), names.end(),
            [](const Text& a, const Text& b) { return compareIgnoreCase(a, b) < 0; });
  std::vector<std::string> out;
  for (const Text& n : names) out.push_back(toAnsi(n));
  return out;
}

// The frames found in the drawing. The batch plot counts a drawing without frames as done,
// having plotted nothing; here it is not plotted. -1 when frame detection fails: the batch plot
// then tells why.
Long framesIn(core::DocRef& doc, VArray<PlotScheme>& schemes, const PlotOptions& options) {
  VArray<core::EntityRef> frames;
  PlotOptions detection = options;
  detection.ArrangeText = "0;0;1";  // any valid order: only the count is wanted
  Long n = GetDrawBoxs(doc, frames, schemes, detection);
  AnsiText description;
  return VelLastError(description) != 0 ? -1 : n;
}

// What plots to a device wrote where the device or its save dialog put it, beside what the run
// wrote in its own folder: files still there (a member merged away is not an output) and not
// already counted (the PDF printer's answer for a frame of the PDF route is the run's own file).
void addDeviceOutputs(const core::DocRef& doc, std::vector<std::string>& outputs) {
  for (const Text& written : host::deviceOutputs(doc)) {
    std::string path = fs::path(toUtf8(written)).lexically_normal().string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue;
    bool known = std::any_of(outputs.begin(), outputs.end(), [&](const std::string& o) {
      return fs::path(o).lexically_normal().string() == path;
    });
    if (!known) outputs.push_back(toAnsi(fromUtf8(path)));
  }
}

void closeQuietly(core::DocRef& doc) {
  try {
    doc->Close(kFalse);
  } catch (const Failure&) {
  }
}

}  // namespace

void plotDrawings(Session& session, PlotSetup& setup, PlotBars& bars, const PlotList& list,
                  const std::function<bool()>& stopRequested,
                  const std::function<void(std::size_t position, DrawingOutcome&)>& ended,
                  std::ostream& out, std::ostream& err) {
  const Long count = static_cast<Long>(list.all.size());
  DrawingLoop loop;
  loop.whenDone = WhenDone::kWorkCloses;
  loop.openByAbsolutePath = true;
  for (std::size_t position : list.chosen) {
    if (stopRequested()) break;
    const DrawingArgument& argument = list.all[position];
    DrawingOutcome outcome;
    outcome.drawing = argument.path;
    auto plotDrawing = [&](OpenDrawing& drawing) {
      Long frames = framesIn(drawing.doc, setup.schemes, setup.options);
      if (frames == 0) {
        std::vector<std::string> names = frameBlockNames(setup.schemes);
        if (names.empty())
          fmt::print(err, "velora: no frames: no plot scheme in use names a frame block\n");
        else
          fmt::print(err, "velora: no frames: none of the blocks {} occurs in {}\n",
                     fmt::join(names, ", "), drawing.path);
        closeQuietly(drawing.doc);
        return false;
      }
      outcome.frames = std::max<Long>(frames, 0);
      // Drawings found below a folder argument keep their sub-folder below the output folder, so
      // that drawings of one name in different folders never replace each other's output.
      fs::path own = setup.folder;
      if (setup.ownFolders) {
        std::error_code ec;
        own = fs::absolute(argument.path, ec).parent_path();
      } else {
        if (!argument.subfolder.empty()) own /= argument.subfolder;
        std::error_code made;
        fs::create_directories(own, made);
        if (made) {
          fmt::print(err, "velora: cannot create the output folder {}\n", own.string());
          closeQuietly(drawing.doc);
          return false;
        }
        setup.options.OutputFolder = own.string();
      }
      PlotOutputs outputs(own, argument.path, setup.options.ToFile == 1 ? 0 : setup.options.PdfMode,
                          outcome.frames);
      // The batch plot plots the application's active drawing: the one just opened.
      VBool done =
          BatchPlot(session.app, setup.schemes, setup.options, setup.pdfPrinter, bars.drawingBar,
                    bars.drawingLabel, bars.batchBar, bars.batchLabel, bars.elapsedLabel,
                    static_cast<Long>(position), count, list.batchStart);
      outcome.outputs = outputs.written();
      std::erase_if(outcome.outputs, [&](const std::string& o) {
        return fs::path(o).lexically_normal() == setup.notOutput;
      });
      addDeviceOutputs(drawing.doc, outcome.outputs);
      if (bars.endLine) bars.endLine();
      if (done == kTrue) return true;
      if (!stopRequested())
        fmt::print(err, "velora: {} was not plotted to its end\n", drawing.path);
      else
        fmt::print(err, "velora: {} stopped after its current frame\n", drawing.path);
      return false;
    };
    DrawingTally tally = forEachDrawing(session, {argument.path}, loop, plotDrawing, err);
    outcome.status = tally.done == 1 ? DrawingStatus::kPlotted : DrawingStatus::kFailed;
    if (outcome.status == DrawingStatus::kPlotted) fmt::print(out, "{}: plotted\n", argument.path);
    ended(position, outcome);
  }
}

}  // namespace vel::app
