/*
 * Lists the frames the plotting kernel finds in each drawing, in the order the arrange option
 * gives, with each frame's block, handle, bounding box, attributes, matching scheme and scale.
 * runFrames reads the scheme file once, expands the drawing arguments and opens each drawing in
 * turn through forEachDrawing. For each open drawing it calls collectFrames, which builds one
 * FrameReport per frame and uses frameScale for frames whose scheme was found. The reports are
 * then printed either as aligned text in the terminal's code page or as one JSON object per
 * drawing.
 */
#include "VelMain/commands/frames_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <CLI/CLI.hpp>

#include <cmath>
#include <optional>
#include <ostream>

#include "VelMain/drawing_arguments.h"
#include "VelMain/drawing_loop.h"
#include "VelMain/exit_status.h"
#include "VelMain/failure_text.h"
#include "VelMain/json_text.h"
#include "VelMain/scheme_location.h"
#include "VelMain/shared_options.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

// One frame as found in one drawing; its texts are kept in UTF-8. The scheme is unset when no
// scheme matched the block, and scaleError is filled only when frameScale failed.
struct FrameReport {
  int index = 0;
  std::string block, handle;
  Point3 lo{}, hi{};
  std::vector<std::pair<std::string, std::string>> attributes;
  std::optional<std::string> scheme;
  std::optional<double> scale;  // 0 for fit; none when no scheme or no scale can be had
  std::string scaleError;
};

// The scale as the batch plot works it out: the window's corners in paper-space display
// coordinates, their difference rounded half to even.
std::optional<double> frameScale(core::DocRef& doc, const PlotScheme& scheme, const Point3& lo,
                                 const Point3& hi, std::string& error) {
  auto utility = doc->Utility();
  Point3 a = utility->TranslateCoordinates(lo, 0, 3, kFalse);
  Point3 b = utility->TranslateCoordinates(hi, 0, 3, kFalse);
  // The window's size is rounded to a whole number before it reaches GetDwgScale; nearbyint in the
  // default rounding mode sends halves to the even neighbour, so a width of 420.5 becomes 420 and
  // one of 421.5 becomes 422.
  Long w = static_cast<Long>(std::nearbyint(b[0] - a[0]));
  Long h = static_cast<Long>(std::nearbyint(b[1] - a[1]));
  double scale = GetDwgScale(scheme.PaperWidth, scheme.PaperHeight, w, h, scheme.IsCovered);
  AnsiText description;
  // Whatever error the kernel has recorded after the conversions and GetDwgScale turns the whole
  // result into an error text, converted from the ANSI code page to UTF-8, and the scale is
  // dropped.
  if (Long number = VelLastError(description); number != 0) {
    error = toUtf8(fromAnsi(failureText(number, fromAnsi(description))));
    return std::nullopt;
  }
  return scale;
}

std::vector<FrameReport> collectFrames(core::DocRef& doc, VArray<PlotScheme>& schemes,
                                       const std::string& arrange) {
  VArray<core::EntityRef> frames;
  PlotOptions options;
  options.ArrangeText = arrange;
  // GetDrawBoxs fills `frames` and returns how many it found, ordered as the arrange text says;
  // the loop below reads positions 1 to n.
  Long n = GetDrawBoxs(doc, frames, schemes, options);
  std::vector<FrameReport> reports;
  for (Long i = 1; i <= n; ++i) {
    auto ref = acad::as<acad::AcadBlockReference>(frames[i]);
    FrameReport r;
    r.index = static_cast<int>(i);
    r.block = toUtf8(ref->Name());
    r.handle = toUtf8(ref->Handle());
    ref->GetBoundingBox(r.lo, r.hi);
    for (const auto& a : ref->GetAttributes())
      r.attributes.emplace_back(toUtf8(a->TagString()), toUtf8(a->TextString()));
    // The scheme is looked up first by the reference's own name. Only when that fails and the
    // effective name differs is the effective name tried, and when that one matches the report
    // shows the effective name as the block.
    Long k = Located(toAnsi(ref->Name()), schemes);
    // A frame inserted from a dynamic block: its scheme lists the block it was made from.
    if (Text effective = ref->EffectiveName(); k < 0 && effective != ref->Name()) {
      k = Located(toAnsi(effective), schemes);
      if (k >= 0) r.block = toUtf8(effective);
    }
    // A frame without a scheme gets neither a scheme nor a scale, so the text output shows "-" and
    // "(none)" and the JSON output shows null.
    if (k >= 0) {
      r.scheme = toUtf8(schemes[k].ProjectName);
      r.scale = frameScale(doc, schemes[k], r.lo, r.hi, r.scaleError);
    }
    reports.push_back(std::move(r));
  }
  return reports;
}

// Reports are kept in UTF-8; the terminal gets its own code page, which is the ANSI one.
std::string term(const std::string& utf8) {
  return toAnsi(fromUtf8(utf8));
}

void printText(const std::string& drawing, const std::vector<FrameReport>& frames,
               std::ostream& out) {
  fmt::print(out, "{}: {} frame{}\n", drawing, frames.size(), frames.size() == 1 ? "" : "s");
  for (const FrameReport& f : frames) {
    // The scale column shows "-" when there is no scheme, "error: ..." when the scale failed,
    // "fit" for 0, and otherwise 1:N with up to six significant digits, so 100 prints as "1:100".
    std::string scale = !f.scheme       ? "-"
                        : !f.scale      ? "error: " + f.scaleError
                        : *f.scale == 0 ? "fit"
                                        : fmt::format("1:{:.6g}", *f.scale);
    fmt::print(
        out, "  {:>3}  {:<8} handle {:<6} [{:.2f}, {:.2f}, {:.2f}, {:.2f}]  scheme {}  scale {}\n",
        f.index, term(f.block), f.handle, f.lo[0], f.lo[1], f.hi[0], f.hi[1],
        term(f.scheme.value_or("(none)")), term(scale));
    for (const auto& [tag, value] : f.attributes)
      fmt::print(out, "       {}\n", term(tag + "：" + value));
  }
}

void printJson(const std::string& drawing, const std::vector<FrameReport>& frames,
               std::ostream& out) {
  // Only the drawing path arrives in the terminal's code page and needs converting; every other
  // field is already UTF-8. A scale that failed is written as null, and its error text appears
  // only in the text form.
  out << "{\"drawing\": " << jsonString(toUtf8(fromAnsi(drawing))) << ", \"frames\": [";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameReport& f = frames[i];
    out << (i ? ", " : "") << "{\"index\": " << f.index << ", \"block\": " << jsonString(f.block)
        << ", \"handle\": " << jsonString(f.handle) << ", \"bbox\": [" << jsonNumber(f.lo[0])
        << ", " << jsonNumber(f.lo[1]) << ", " << jsonNumber(f.hi[0]) << ", " << jsonNumber(f.hi[1])
        << "], \"attributes\": {";
    for (std::size_t a = 0; a < f.attributes.size(); ++a)
      out << (a ? ", " : "") << jsonString(f.attributes[a].first) << ": "
          << jsonString(f.attributes[a].second);
    out << "}, \"scheme\": " << (f.scheme ? jsonString(*f.scheme) : "null")
        << ", \"scale\": " << (f.scale ? jsonNumber(*f.scale) : "null") << "}";
  }
  out << "]}\n";
}

}  // namespace

int runFrames(Session& session, const FramesJob& job, std::ostream& out, std::ostream& err) {
  VArray<PlotScheme> schemes;
  if (!readSchemes(job.schemeFile, schemes, err)) return 1;
  // The callback always reports success, so a drawing's status depends only on whether it opened.
  auto report = [&](OpenDrawing& drawing) {
    std::vector<FrameReport> frames = collectFrames(drawing.doc, schemes, job.arrange);
    if (job.json)
      printJson(drawing.path, frames, out);
    else
      printText(drawing.path, frames, out);
    return true;
  };
  std::vector<std::string> drawings =
      drawingPaths(expandDrawingArguments(job.drawings, job.recursive, err));
  // When no argument yields a drawing, one explanatory line is printed and the command fails
  // without opening anything.
  if (drawings.empty()) {
    fmt::print(err, "{}", noDrawingLine(job.drawings, job.recursive));
    return kExitFailed;
  }
  return forEachDrawing(session, drawings, {}, report, err).exitStatus();
}

CommandRegistration framesCommand() {
  return {.name = "frames",
          .help = "List the frames of each drawing in plotting order, with scheme and scale",
          .define = [](CLI::App& command) -> CommandRun {
            // The job lives in a shared_ptr that both the option bindings and the run closure
            // hold, so the values CLI11 parses after define returns are the ones the run sees.
            auto job = std::make_shared<FramesJob>();
            addSchemesOption(command, job->schemeFile);
            addArrangeOption(command, job->arrange);
            command.add_flag("--json", job->json,
                             "One JSON object per drawing: {\"drawing\", \"frames\": [...]}");
            addRecursiveOption(command, job->recursive);
            addDrawingsArgument(command, job->drawings);
            return [job](Session& session, std::ostream& out, std::ostream& err) {
              return runFrames(session, *job, out, err);
            };
          }};
}

}  // namespace vel::app
