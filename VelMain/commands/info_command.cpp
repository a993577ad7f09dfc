/*
 * Opens each drawing named on the command line and prints a plain inventory of it. The inventory
 * holds the drawing's path with the host's own file name, a count of model-space entities per
 * object name, the block definitions and every block reference in model space with its handle, box
 * and attributes. Every text is converted to the ANSI code page for the terminal.
 */
#include "VelMain/commands/info_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <CLI/CLI.hpp>

#include <map>
#include <ostream>

#include "VelMain/drawing_loop.h"
#include "VelMain/shared_options.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

// The terminal reads the ANSI code page.
std::string term(const Text& text) {
  return toAnsi(text);
}

std::string boxText(const Point3& lo, const Point3& hi) {
  return fmt::format("[{:.3f}, {:.3f}, {:.3f}, {:.3f}]", lo[0], lo[1], hi[0], hi[1]);
}

void reportDrawing(core::DocRef& doc, std::ostream& out) {
  auto space = doc->ModelSpace();
  // The std::map keeps the kinds sorted by name, so the listing does not follow the order the
  // entities come in.
  std::map<std::string, int> counts;
  std::vector<std::shared_ptr<acad::AcadBlockReference>> references;
  // A single pass over model space both counts every kind of entity and collects the block
  // references for the listing further down.
  for (Long i = 0, n = space->Count(); i < n; ++i) {
    auto entity = space->Item(i);
    ++counts[term(entity->ObjectName())];
    if (auto ref = std::dynamic_pointer_cast<acad::AcadBlockReference>(entity))
      references.push_back(ref);
  }
  fmt::print(out, "  model space: {} entities\n", space->Count());
  for (const auto& [kind, count] : counts) fmt::print(out, "    {:<24} {}\n", kind, count);

  VArray<AnsiText> names;
  Long blockCount = GetBlockNameList(doc, names);
  fmt::print(out, "  block definitions: {}\n", blockCount);
  for (Long i = 0; i < blockCount; ++i) fmt::print(out, "    {}\n", names[i]);

  fmt::print(out, "  block references: {}\n", references.size());
  for (const auto& ref : references) {
    Point3 lo{}, hi{};
    std::string box = "(no extents)";
    // A reference whose extents cannot be had still gets listed, marked "(no extents)", instead of
    // failing the whole drawing.
    try {
      ref->GetBoundingBox(lo, hi);
      box = boxText(lo, hi);
    } catch (const Failure&) {
    }
    fmt::print(out, "    {} handle {} box {}\n", term(ref->EffectiveName()), term(ref->Handle()),
               box);
    for (const auto& attribute : ref->GetAttributes())
      fmt::print(out, "      {}：{}\n", term(attribute->TagString()),
                 term(attribute->TextString()));
  }
}

}  // namespace

int runInfo(Session& session, const InfoJob& job, std::ostream& out, std::ostream& err) {
  // The callback always reports success, so the exit status comes only from whether each drawing
  // opened.
  auto report = [&](OpenDrawing& drawing) {
    fmt::print(out, "{} ({})\n", drawing.path, GetAcadDocFileName(drawing.doc));
    reportDrawing(drawing.doc, out);
    return true;
  };
  return forEachDrawing(session, job.drawings, {}, report, err).exitStatus();
}

CommandRegistration infoCommand() {
  return {.name = "info",
          .help = "Open each drawing with the host and list its entities, blocks and attributes",
          .define = [](CLI::App& command) -> CommandRun {
            auto job = std::make_shared<InfoJob>();
            addDrawingsArgument(command, job->drawings);
            return [job](Session& session, std::ostream& out, std::ostream& err) {
              return runInfo(session, *job, out, err);
            };
          }};
}

}  // namespace vel::app
