/*
 * Implements the schemes command. It reads a scheme file with ReadXmlFile, finds a scheme by
 * ProjectName, and lists, shows, adds, changes or removes it before writing the whole array back
 * with SaveXmlFile. Additions and changes go through applyChecked, which applies FIELD=VALUE texts
 * and then validates copies, device, paper and style table. The host is opened through the
 * HostOnDemand callback only when one of those checks needs it. save picks the file to write and
 * falls back to the user's own copy when the shipped default cannot be written.
 */
#include "VelMain/commands/schemes_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <ostream>

#include "VelMain/commands/scheme_fields.h"
#include "VelMain/commands/scheme_paper.h"
#include "VelMain/exit_status.h"
#include "VelMain/failure_text.h"
#include "VelMain/file_kind.h"
#include "VelMain/scheme_location.h"
#include "VelMain/shared_options.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::app {
namespace {

// Texts shown on the terminal are in its ANSI code page.
std::string term(const Text& text) {
  return toAnsi(text);
}

// Names must match exactly, letter case included. Returns -1 for an unsized array or no match;
// otherwise an index within lbound..ubound.
Long findScheme(const VArray<PlotScheme>& schemes, const Text& name) {
  if (!schemes.isSized()) return -1;
  for (Long i = schemes.lbound(); i <= schemes.ubound(); ++i)
    if (schemes[i].ProjectName == name) return i;
  return -1;
}

void applyAssignments(PlotScheme& scheme, const std::vector<std::string>& assignments) {
  for (const std::string& a : assignments) {
    // Splits at the first '=', so a value may itself contain '='. For example, BlockName=A=B sets
    // BlockName to A=B.
    std::size_t eq = a.find('=');
    if (eq == std::string::npos) throw Failure(err::kInvalidCall, u"应为 字段=值：" + fromAnsi(a));
    // Command-line text is ANSI and setSchemeField takes UTF-8, hence the conversions. Assignments
    // apply in order, so a later one for the same field wins. A throw leaves the earlier ones
    // already applied to the scheme.
    setSchemeField(scheme, toUtf8(fromAnsi(a.substr(0, eq))), toUtf8(fromAnsi(a.substr(eq + 1))));
  }
}

// Columns are padded but never cut, so a value longer than its column pushes the rest of the row
// right.
void listSchemes(const VArray<PlotScheme>& schemes, std::ostream& out) {
  for (Long i = schemes.lbound(); i <= schemes.ubound(); ++i) {
    const PlotScheme& s = schemes[i];
    fmt::print(out, "{:<12} {:<20} {:<28} {:<12} {:<20} {}\n", term(s.ProjectName),
               term(s.PrinterName), term(s.PaperCanonicalName), term(s.PrintStyle),
               term(s.BlockName), s.IsUse == kTrue ? "in use" : "not in use");
  }
}

// Without '=', substr(0, npos) takes the whole text, so a bare field name still counts as
// assigned.
bool assigns(const std::vector<std::string>& assignments, const char16_t* field) {
  for (const std::string& a : assignments)
    if (equalsIgnoreCase(fromAnsi(a.substr(0, a.find('='))), field)) return true;
  return false;
}

// A scheme without a device is kept as a draft; one naming a device must be plottable on it.
// 0 when it may be kept, 1 when it cannot be checked, 2 when its device or paper is refused.
int checkedWithHost(PlotScheme& scheme, const std::vector<std::string>& assignments,
                    const char* refused, const HostOnDemand& host, std::ostream& err) {
  const std::string name = term(scheme.ProjectName);
  // The scheme passes as a draft only when both fields are empty. A paper without a device still
  // goes to the host, which refuses it for naming no device.
  if (scheme.PrinterName.empty() && scheme.PaperCanonicalName.empty()) {
    fmt::print(err,
               "velora: note: scheme {} names no plot device yet; set PrinterName and "
               "PaperCanonicalName before plotting with it\n",
               name);
    return kExitDone;
  }
  // host() opens the session on its first call. An empty callback or a failed open gives null.
  Session* session = host ? host() : nullptr;
  if (!session) {
    fmt::print(err, "velora: scheme {} {}: its device cannot be checked without the host\n", name,
               refused);
    return kExitFailed;
  }
  // A PaperLocaleName among the assignments is kept; otherwise the host's shown name replaces it.
  std::string problem =
      fillPaperFromDevice(*session, scheme, assigns(assignments, u"PaperLocaleName"));
  if (problem.empty()) return kExitDone;
  fmt::print(err, "velora: scheme {} {}: {}\n", name, refused, problem);
  // A device or paper the host rejects is the user's error (2), unlike a host that cannot be had
  // (1).
  return kExitWrongUsage;
}

// The plot style table must be one the host lists (`velora styles`); none at all is allowed.
int checkedStyle(const PlotScheme& scheme, const char* refused, const HostOnDemand& host,
                 std::ostream& err) {
  // Returning here means an empty style never opens the host.
  if (scheme.PrintStyle.empty()) return kExitDone;
  const std::string name = term(scheme.ProjectName), style = term(scheme.PrintStyle);
  Session* session = host ? host() : nullptr;
  VArray<AnsiText> styles;
  // Without a session or a style list the style cannot be checked, so the scheme is refused with
  // 1.
  if (!session || GetPlotStyles(session->doc, styles) != kTrue) {
    fmt::print(err,
               "velora: scheme {} {}: its plot style table cannot be checked without the host\n",
               name, refused);
    return kExitFailed;
  }
  for (Long i = styles.lbound(); i <= styles.ubound(); ++i)
    if (equalsIgnoreCase(fromAnsi(styles[i]), scheme.PrintStyle)) return kExitDone;
  fmt::print(err,
             "velora: scheme {} {}: no plot style table named \"{}\" (velora styles lists them)\n",
             name, refused, style);
  return kExitWrongUsage;
}

// The fields given, refused as a whole (2) when one is unknown, does not convert, or asks for no
// copy at all; then checked with the host as far as they name a device, paper or style table.
int applyChecked(PlotScheme& scheme, const std::vector<std::string>& assignments, bool added,
                 const HostOnDemand& host, std::ostream& err) {
  const char* refused = added ? "not added" : "not changed";
  try {
    // Applied to the caller's scheme. runSchemes passes a fresh record for add and a copy for set,
    // so nothing is kept when the scheme is refused.
    applyAssignments(scheme, assignments);
  } catch (const Failure& f) {
    fmt::print(err, "velora: scheme {} {}: {}\n", term(scheme.ProjectName), refused,
               failureText(f));
    return kExitWrongUsage;
  }
  // This is checked after all assignments, so it also refuses an edited scheme whose stored count
  // is already below 1, even when the count is not assigned now.
  if (scheme.NumberOfCopies < 1) {
    fmt::print(err, "velora: scheme {} {}: NumberOfCopies must be 1 or more, not {}\n",
               term(scheme.ProjectName), refused, scheme.NumberOfCopies);
    return kExitWrongUsage;
  }
  bool deviceOrPaper =
      assigns(assignments, u"PrinterName") || assigns(assignments, u"PaperCanonicalName");
  // A new scheme is always checked. A changed one is checked only when its device or paper is
  // assigned, so setting BlockName alone never opens the host.
  if (added || deviceOrPaper)
    if (int status = checkedWithHost(scheme, assignments, refused, host, err); status != kExitDone)
      return status;
  // The style is checked only after the device check has passed, and its status becomes the
  // result.
  if (added || assigns(assignments, u"PrintStyle")) return checkedStyle(scheme, refused, host, err);
  return kExitDone;
}

bool saveTo(VArray<PlotScheme>& schemes, const std::string& file, std::ostream* err) {
  // Success is judged by VelLastError after the call, where a nonzero number means failure and
  // comes with a description.
  SaveXmlFile(schemes, file);
  AnsiText description;
  if (Long number = VelLastError(description); number != 0) {
    // A null err suppresses the message; the quiet first try at the shipped file uses this.
    if (err)
      fmt::print(*err, "velora: cannot write {}: {}\n", file,
                 failureText(number, fromAnsi(description)));
    return false;
  }
  return true;
}

// Saves where the schemes were read from. The shipped file of an installation the user may not
// write is left as it is: the user's own copy takes the schemes, and is read first from then on.
int save(VArray<PlotScheme>& schemes, const std::string& file, bool defaultFile,
         std::ostream& err) {
  const std::string shipped = shippedSchemeFile().string();
  // Any other file, whether named by --schemes or a default that is not the shipped file, is
  // written in place, and a failure there is final.
  if (!defaultFile || file != shipped) return saveTo(schemes, file, &err) ? kExitDone : kExitFailed;
  // The shipped file is tried quietly first. Only when that write fails do the schemes go to the
  // user's copy.
  if (saveTo(schemes, file, nullptr)) return kExitDone;
  std::filesystem::path own = userSchemeFile();
  std::error_code ec;
  // Errors are ignored here; a folder that cannot be made shows up as the write's failure just
  // below.
  std::filesystem::create_directories(own.parent_path(), ec);
  if (!saveTo(schemes, own.string(), &err)) return kExitFailed;
  fmt::print(err,
             "velora: note: {} cannot be written; the schemes are saved in your own copy {}, "
             "which velora reads from now on\n",
             shipped, own.string());
  return kExitDone;
}

}  // namespace

int runSchemes(const SchemesJob& job, std::ostream& out, std::ostream& err,
               const HostOnDemand& host) {
  const bool defaultFile = job.schemeFile.empty();
  std::string file = defaultFile ? defaultSchemeFile() : job.schemeFile;
  // A folder or other non-regular path is refused before ReadXmlFile is asked.
  if (std::string kind = notARegularFile(file); !kind.empty()) {
    fmt::print(err, "velora: {}: {}; plot schemes are read from a regular file only\n", file, kind);
    return kExitFailed;
  }
  VArray<PlotScheme> schemes;
  ReadXmlFile(schemes, file);
  bool exists = std::filesystem::exists(std::filesystem::path(file));
  // An unsized result is a failure, except for add to a file that does not exist yet, which starts
  // a new file.
  if (!schemes.isSized() && !(job.action == "add" && !exists)) {
    fmt::print(err, "velora: no plot schemes could be read from {}\n", file);
    return kExitFailed;
  }
  if (job.action == "list") {
    // Which of the files it is matters once a user has a copy of their own.
    fmt::print(err, "velora: the schemes of {}\n", file);
    listSchemes(schemes, out);
    return kExitDone;
  }
  Text name = fromAnsi(job.name);
  Long index = findScheme(schemes, name);
  if (job.action == "add") {
    if (index >= 0) {
      fmt::print(err, "velora: a scheme named {} exists already in {}\n", job.name, file);
      return kExitFailed;
    }
    PlotScheme scheme;
    scheme.ProjectName = name;
    scheme.IsUse = kTrue;
    scheme.NumberOfCopies = 1;
    if (int status = applyChecked(scheme, job.assignments, true, host, err); status != kExitDone)
      return status;
    // The argument is used as the new upper bound: ubound + 1 for one more slot, 0 for the first.
    // The new scheme then goes into the last slot.
    schemes.redimPreserve(schemes.isSized() ? schemes.ubound() + 1 : 0);
    schemes[schemes.ubound()] = scheme;
    return save(schemes, file, defaultFile, err);
  }
  if (index < 0) {
    fmt::print(err, "velora: no scheme named {} in {}\n", job.name, file);
    return kExitFailed;
  }
  if (job.action == "show") {
    // Each value goes from UTF-8 to Text to the terminal's ANSI code page.
    for (const std::string& field : schemeFieldNames())
      fmt::print(out, "{:<20} {}\n", field, term(fromUtf8(schemeFieldText(schemes[index], field))));
    return kExitDone;
  }
  if (job.action == "set") {
    // Edited on a copy, so a refused change leaves both the array and the file as they were.
    PlotScheme scheme = schemes[index];
    if (int status = applyChecked(scheme, job.assignments, false, host, err); status != kExitDone)
      return status;
    schemes[index] = scheme;
    return save(schemes, file, defaultFile, err);
  }
  if (job.action == "remove") {
    std::vector<PlotScheme>& items = schemes.items();
    // items() is zero-based while index counts from lbound, hence the offset.
    items.erase(items.begin() + (index - schemes.lbound()));
    // A list of one nameless scheme is how the file is removed when nothing is left.
    if (items.empty()) items.push_back(PlotScheme{});
    return save(schemes, file, defaultFile, err);
  }
  // Reached only when the action is none of the five.
  fmt::print(err, "velora: unknown action {}\n", job.action);
  return kExitWrongUsage;
}

CommandRegistration schemesCommand() {
  return {
      .name = "schemes",
      .help = "List and edit plot schemes",
      .define = [](CLI::App& command) -> CommandRun {
        // Shared, so the subcommand callbacks and the returned run see the same job after parsing.
        auto job = std::make_shared<SchemesJob>();
        command.require_subcommand(1);
        addSchemesOption(command, job->schemeFile);
        // Each subcommand's callback records its own action. require_subcommand(1) makes sure
        // exactly one of them runs.
        auto addAction = [&](const char* action, const char* help, bool named, bool assigns) {
          CLI::App* sub = command.add_subcommand(action, help);
          sub->callback([job, action] { job->action = action; });
          if (named) sub->add_option("name", job->name, "Scheme name (ProjectName)")->required();
          if (assigns)
            sub->add_option(
                "fields", job->assignments,
                "FIELD=VALUE, e.g. PrinterName=\"PDF Writer\" BlockName=A4a;A4b IsUse=True");
        };
        addAction("list", "List the schemes", false, false);
        addAction("show", "Show every field of one scheme", true, false);
        addAction("add", "Add a scheme (in use, one copy, unless the fields say otherwise)", true,
                  true);
        addAction("set", "Change fields of a scheme", true, true);
        addAction("remove", "Remove a scheme (removing the last one removes the file)", true,
                  false);
        return [job](Session& session, std::ostream& out, std::ostream& err) {
          std::optional<bool> opened;
          // Opens the session at most once. opened remembers the outcome, so a failed open is not
          // retried on a later check.
          HostOnDemand host = [&]() -> Session* {
            if (!opened) opened = openSession(session);
            return *opened ? &session : nullptr;
          };
          // The command is registered without needing a host, so list and show never open one.
          return runSchemes(*job, out, err, host);
        };
      },
      .needsHost = false,
  };
}

}  // namespace vel::app
