/*
 * Runs one drafting tool on one drawing and saves only when it changed something. runEdit checks
 * the target options and installs the answer source for prompts through EditAnswers. It then opens
 * the drawing, records every model-space entity by handle, calls the tool, records them again and
 * compares. The result is saved over the drawing or to -o only when the tool reported success, the
 * kernel holds no error, and an entity was added, removed or changed. Afterwards the drawing is
 * closed without saving. addEditOptions declares the options that fill the EditTarget runEdit
 * reads.
 */
#include "VelMain/commands/drawing_edit.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>

#include "VelMain/commands/drawing_save.h"
#include "VelMain/commands/edit_input.h"
#include "VelMain/drawing_open.h"
#include "VelMain/exit_status.h"
#include "VelMain/failure_text.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

// Everything of an entity a drafting tool may change: its box, its text, its attributes.
std::string signature(const core::EntityRef& entity) {
  std::string s;
  // A Failure from the bounding box leaves s empty, and the text or attributes appended below
  // still count.
  try {
    Point3 lo{}, hi{};
    entity->GetBoundingBox(lo, hi);
    s = fmt::format("{} {} {} {} {} {}", lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  } catch (const Failure&) {
  }
  // Only one branch applies to each entity; entities of other kinds are compared by their box
  // alone.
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

// Keyed by handle; emplace keeps the first of two equal handles.
std::map<std::string, std::string> snapshot(core::DocRef& doc) {
  std::map<std::string, std::string> entities;
  auto space = doc->ModelSpace();
  for (Long i = 0, n = space->Count(); i < n; ++i) {
    core::EntityRef entity = space->Item(i);
    entities.emplace(toUtf8(entity->Handle()), signature(entity));
  }
  return entities;
}

// Compares by handle: a handle found only after is added, one found only before is removed, and
// one in both with a different signature is changed. For example, before {A:s1, B:s2} and after
// {A:s1', C:s3} give added 1, changed 1 and removed 1.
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

// Compares the last extension without regard to case: "X.DWG" matches, and "x.dwg.bak" does not.
bool hasDwgName(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".dwg";
}

// We read DWG drawings but write DXF only: a result saved under a DWG name, or over a DWG
// drawing, would be a DXF file that every program takes for a DWG one (and the DWG lost).
// Empty when the target may be written.
std::string dwgTargetProblem(const EditTarget& target) {
  // In place, the drawing is refused by its name or when holdsDwg says so, so a DWG drawing under
  // a .dxf name is refused too.
  if (target.inPlace && (hasDwgName(target.drawing) || holdsDwg(target.drawing)))
    return fmt::format("{}: DWG drawings are not written; save the result as DXF with -o FILE.dxf",
                       target.drawing);
  if (!target.inPlace && hasDwgName(target.output))
    return fmt::format("{}: DWG drawings are not written; give -o a DXF file (-o FILE.dxf)",
                       target.output);
  return {};
}

// Returns false when either path does not exist or cannot be compared, so a new -o file never
// counts as the drawing.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

// Command-line paths are in the ANSI code page. They pass through Text to UTF-8 for the filesystem
// path, and are then made absolute against the working folder.
fs::path pathOf(const std::string& ansi) {
  return fs::absolute(fs::path(toUtf8(fromAnsi(ansi))));
}

// The answers the tool gets, with what became of each request kept for the message of a tool
// that did nothing; the source before the edit comes back after it.
class EditAnswers {
 public:
  explicit EditAnswers(const std::string& script) : previous_(host::inputSource()) {
    // A script named by VELORA_INPUT is the session's answer source, whatever stdin is.
    const char* sessionScript = std::getenv("VELORA_INPUT");
    // Piped standard input supplies answers only when VELORA_INPUT is unset or empty.
    bool pipeAnswers = standardInputGivesAnswers() && !(sessionScript && *sessionScript);
    std::shared_ptr<host::InputSource> given = editAnswers(script, std::cin, pipeAnswers);
    // When editAnswers gives nothing, the log wraps the previous source, so answers still come
    // from the session and unanswered requests are still recorded.
    log_ = std::make_shared<AnswerLog>(given ? given : previous_);
    host::setInputSource(log_);
  }
  ~EditAnswers() { host::setInputSource(previous_); }
  EditAnswers(const EditAnswers&) = delete;
  EditAnswers& operator=(const EditAnswers&) = delete;

  const AnswerLog& log() const { return *log_; }

 private:
  std::shared_ptr<host::InputSource> previous_;
  std::shared_ptr<AnswerLog> log_;
};

std::string nothingDoneLine(const std::string& drawing, const EditWords& words,
                            const AnswerLog& log) {
  std::string line = fmt::format("velora: {}: {}", drawing, words.nothingDone);
  // Names the first request that got no answer, the likely reason nothing changed.
  if (log.firstUnanswered())
    line += fmt::format("; \"{}\" got no answer", toAnsi(*log.firstUnanswered()));
  return line + "; nothing saved\n";
}

}  // namespace

void addEditOptions(CLI::App& command, EditTarget& target) {
  command.add_option("--input", target.script,
                     "Answers to the tool's prompts and picks, one per line (see the README); - "
                     "reads them from standard input. Without it they come from standard input "
                     "when that is a pipe or a file, else they are asked on the terminal");
  auto* output = command.add_option("-o,--output", target.output,
                                    "Write the edited drawing here, as DXF (OUT.dxf)");
  auto* inPlace = command.add_flag(
      "--in-place", target.inPlace,
      "Save over the drawing, keeping the old one as DRAWING.bak (DXF drawings only: a DWG "
      "drawing is saved as DXF with -o)");
  // Both directions are declared, so -o and --in-place are refused together whichever comes first.
  output->excludes(inPlace);
  inPlace->excludes(output);
  command.add_option("drawing", target.drawing, "The drawing to edit (DWG or DXF)")->required();
}

int runEdit(Session& session, const EditTarget& target, const EditTool& tool,
            const EditWords& words, std::ostream& out, std::ostream& err) {
  // These checks run before anything is opened, so wrong usage never touches the drawing.
  if (target.output.empty() && !target.inPlace) {
    fmt::print(err, "velora: give -o OUT.dxf or --in-place\n");
    return kExitWrongUsage;
  }
  if (std::string problem = dwgTargetProblem(target); !problem.empty()) {
    fmt::print(err, "velora: {}\n", problem);
    return kExitWrongUsage;
  }
  if (!target.inPlace && sameFile(target.output, target.drawing)) {
    fmt::print(err, "velora: {}: -o names the drawing itself; use --in-place to save over it\n",
               target.drawing);
    return kExitWrongUsage;
  }
  // Held in an optional, so a Failure while building the answers is caught here. The object still
  // lives to the end of runEdit and restores the previous source when it returns.
  std::optional<EditAnswers> answers;
  try {
    answers.emplace(target.script);
  } catch (const Failure& f) {
    fmt::print(err, "velora: {}\n", failureText(f));
    return 1;
  }
  core::DocRef doc;
  std::string reason;
  if (!openDrawing(session, target.drawing, doc, reason)) {
    fmt::print(err, "velora: cannot open {}: {}\n", target.drawing, reason);
    return kExitFailed;
  }
  int status = 1;
  try {
    auto before = snapshot(doc);
    bool done = tool(doc, err);
    AnsiText description;
    // A tool can return true and still leave a kernel error, and that error overrides done.
    if (Long number = VelLastError(description); number != 0) {
      fmt::print(err, "velora: {}: {}\n", target.drawing,
                 failureText(number, fromAnsi(description)));
      done = false;
    }
    // The second snapshot is taken only when done is true; otherwise changes stay zero and nothing
    // is saved.
    DrawingChanges changes = done ? compare(before, snapshot(doc)) : DrawingChanges{};
    if (!done) {
      fmt::print(err, "velora: {}: nothing saved\n", target.drawing);
    } else if (!changes.any()) {
      fmt::print(err, "{}", nothingDoneLine(target.drawing, words, answers->log()));
    } else {
      fs::path file = pathOf(target.inPlace ? target.drawing : target.output);
      // saveDrawing gets a writer for a temporary path. In place, the old drawing is kept as .bak,
      // as the option's help states.
      saveDrawing(file, target.inPlace,
                  [&](const fs::path& temporary) { doc->SaveAs(fromUtf8(temporary.string())); });
      fmt::print(out, "{}: {}\n", target.drawing, words.report(changes));
      status = 0;
    }
  } catch (const Failure& f) {
    fmt::print(err, "velora: {}: {}\n", target.drawing, failureText(f));
    status = 1;
  }
  try {
    // Closed without saving in every outcome, because any save has already gone through
    // saveDrawing. A failure on close is ignored, so the status stands.
    doc->Close(kFalse);
  } catch (const Failure&) {
  }
  return status;
}

}  // namespace vel::app
