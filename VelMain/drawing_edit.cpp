/*
 * Backs the drawing-editing commands: addEditOptions fills an EditTarget from the command line,
 * and runEdit checks it, installs any scripted answers, opens the drawing, runs the tool and saves
 * the result. runEdit records every model-space entity by handle before and after the tool, and
 * compare turns the two records into counts of added, changed and removed entities for the report.
 * Saving goes to the -o file or, with --in-place, over the drawing after a .bak copy, and the
 * drawing is closed without saving on every path once it has opened.
 */
#include "VelMain/drawing_edit.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <map>
#include <ostream>

#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

// Everything of an entity a drafting tool may change: its box, its text, its attributes.
std::string signature(const core::EntityRef& entity) {
  std::string s;
  // A box that cannot be read leaves the box part empty, so the entity is still compared by its
  // text or attributes.
  try {
    Point3 lo{}, hi{};
    entity->GetBoundingBox(lo, hi);
    s = fmt::format("{} {} {} {} {} {}", lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  } catch (const Failure&) {
  }
  // Only the first matching kind adds text; other entities are compared by their box alone.
  if (auto text = std::dynamic_pointer_cast<acad::AcadText>(entity)) {
    s += "|" + toUtf8(text->TextString());
  } else if (auto mtext = std::dynamic_pointer_cast<acad::AcadMText>(entity)) {
    s += "|" + toUtf8(mtext->TextString());
  } else if (auto reference = std::dynamic_pointer_cast<acad::AcadBlockReference>(entity)) {
    for (const auto& a : reference->GetAttributes())
      s += fmt::format("|{}={} {} {}", toUtf8(a->TagString()), toUtf8(a->TextString()), a->Height(),
                       a->ScaleFactor());
  }
  return s;
}

// Keyed by handle; should two entities report one handle, emplace keeps the first one's signature.
std::map<std::string, std::string> snapshot(core::DocRef& doc) {
  std::map<std::string, std::string> entities;
  auto space = doc->ModelSpace();
  for (Long i = 0, n = space->Count(); i < n; ++i) {
    core::EntityRef entity = space->Item(i);
    entities.emplace(toUtf8(entity->Handle()), signature(entity));
  }
  return entities;
}

// Example: before {A:x, B:y}, after {A:x2, C:z} gives added 1 (C), changed 1 (A), removed 1 (B).
DrawingChanges compare(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after) {
  DrawingChanges changes;
  for (const auto& [handle, sig] : after) {
    auto it = before.find(handle);
    if (it == before.end())
      ++changes.added;
    else if (it->second != sig)
      ++changes.changed;
  }
  for (const auto& [handle, sig] : before)
    if (!after.count(handle)) ++changes.removed;
  return changes;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // An output that does not exist yet sets ec, so it counts as a different file.
  return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

void saveEdited(core::DocRef& doc, const EditTarget& target) {
  if (!target.inPlace) {
    doc->SaveAs(fromAnsi(target.output));
    return;
  }
  // One backup: the drawing as it was before this edit replaces any older one.
  std::error_code ec;
  fs::path original(toUtf8(fromAnsi(target.drawing)));
  fs::copy_file(original, fs::path(original.string() + ".bak"),
                fs::copy_options::overwrite_existing, ec);
  // A failed backup throws before SaveAs, so the drawing on disk stays as it was.
  if (ec)
    throw Failure(err::kPathFileAccess, u"无法写入备份 " + fromUtf8(original.string()) + u".bak：" +
                                            fromUtf8(ec.message()));
  // By its absolute path: the host keeps the path it was opened by, which may be relative.
  doc->SaveAs(fromUtf8(fs::absolute(original).string()));
}

}  // namespace

void addEditOptions(CLI::App& command, EditTarget& target) {
  command.add_option("--input", target.script,
                     "Answers to the tool's prompts and picks, one per line (see the README); "
                     "without it they are asked on the terminal");
  auto* output = command.add_option("-o,--output", target.output, "Write the edited drawing here");
  auto* inPlace = command.add_flag("--in-place", target.inPlace,
                                   "Save over the drawing, keeping the old one as DRAWING.bak");
  // Excluded both ways so CLI rejects the pair whichever comes first.
  output->excludes(inPlace);
  inPlace->excludes(output);
  command.add_option("drawing", target.drawing, "The DXF drawing to edit")->required();
}

int runEdit(Session& session, const EditTarget& target, const EditTool& tool,
            const EditReport& report, std::ostream& out, std::ostream& err) {
  if (target.output.empty() && !target.inPlace) {
    fmt::print(err, "velora: give -o OUT.dxf or --in-place\n");
    return 1;
  }
  // Saving through -o onto the drawing itself would replace it with no backup, so it is refused.
  if (!target.inPlace && sameFile(target.output, target.drawing)) {
    fmt::print(err, "velora: {}: -o names the drawing itself; use --in-place to save over it\n",
               target.drawing);
    return 1;
  }
  try {
    // Installed before the drawing opens, so the tool's prompts read from the script.
    if (!target.script.empty())
      host::setInputSource(host::makeScriptInputFromFile(toUtf8(fromAnsi(target.script))));
  } catch (const Failure& f) {
    fmt::print(err, "velora: {}\n", f.what());
    return 1;
  }
  core::DocRef doc;
  if (OpenAcadDoc(session.app, doc, target.drawing) == kFalse) {
    fmt::print(err, "velora: cannot open {}\n", target.drawing);
    return 1;
  }
  // Stays 1 unless the edit is saved and reported.
  int status = 1;
  try {
    auto before = snapshot(doc);
    bool done = tool(doc, err);
    AnsiText description;
    // An error the host recorded overrides a tool that returned true, so nothing is saved.
    if (VelLastError(description) != 0) {
      fmt::print(err, "velora: {}: {}\n", target.drawing, description);
      done = false;
    }
    if (done) {
      // Compared before saving, so the counts describe model space as the tool left it.
      DrawingChanges changes = compare(before, snapshot(doc));
      saveEdited(doc, target);
      fmt::print(out, "{}: {}\n", target.drawing, report(changes));
      status = 0;
    } else {
      fmt::print(err, "velora: {}: nothing saved\n", target.drawing);
    }
  } catch (const Failure& f) {
    fmt::print(err, "velora: {}: {}\n", target.drawing, f.what());
    status = 1;
  }
  try {
    // Reached whether the edit was saved, refused or threw; kFalse discards unsaved changes, and a
    // failing Close is ignored so the status stands.
    doc->Close(kFalse);
  } catch (const Failure&) {
  }
  return status;
}

}  // namespace vel::app
