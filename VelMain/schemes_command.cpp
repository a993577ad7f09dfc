/*
 * Runs the schemes command: lists, shows, adds, changes or removes plot schemes in the scheme XML
 * file. `runSchemes` reads the whole file, applies one action to the array in memory and, for a
 * change, writes the whole array back through `save`. The host session is opened only when add or
 * set must check a named device, through a callback that opens it at most once; list, show and
 * remove do without it.
 */
#include "VelMain/schemes_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <ostream>

#include "VelMain/scheme_fields.h"
#include "VelMain/scheme_location.h"
#include "VelMain/scheme_paper.h"
#include "VelMain/shared_options.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::app {
namespace {

std::string term(const Text& text) {
  return toAnsi(text);
}

// Matches ProjectName exactly, case included; -1 when the array is unsized or nothing matches.
Long findScheme(const VArray<PlotScheme>& schemes, const Text& name) {
  if (!schemes.isSized()) return -1;
  for (Long i = schemes.lbound(); i <= schemes.ubound(); ++i)
    if (schemes[i].ProjectName == name) return i;
  return -1;
}

void applyAssignments(PlotScheme& scheme, const std::vector<std::string>& assignments) {
  for (const std::string& a : assignments) {
    std::size_t eq = a.find('=');
    // Split at the first '=', so the value may hold more: "BlockName=A=B" sets BlockName to "A=B".
    // Text without '=' throws a `Failure` with `kInvalidCall`.
    if (eq == std::string::npos) throw Failure(err::kInvalidCall, u"应为 字段=值：" + fromAnsi(a));
    // Field and value go from the terminal's code page to UTF-8.
    setSchemeField(scheme, toUtf8(fromAnsi(a.substr(0, eq))), toUtf8(fromAnsi(a.substr(eq + 1))));
  }
}

void listSchemes(const VArray<PlotScheme>& schemes, std::ostream& out) {
  for (Long i = schemes.lbound(); i <= schemes.ubound(); ++i) {
    const PlotScheme& s = schemes[i];
    // Fixed-width columns; a longer value pushes the later columns to the right.
    fmt::print(out, "{:<12} {:<20} {:<28} {:<12} {:<20} {}\n", term(s.ProjectName),
               term(s.PrinterName), term(s.PaperCanonicalName), term(s.PrintStyle),
               term(s.BlockName), s.IsUse == kTrue ? "in use" : "not in use");
  }
}

bool assigns(const std::vector<std::string>& assignments, const char16_t* field) {
  // Without '=' the whole text is taken as the field name; field names match ignoring case.
  for (const std::string& a : assignments)
    if (equalsIgnoreCase(fromAnsi(a.substr(0, a.find('='))), field)) return true;
  return false;
}

// A scheme without a device is kept as a draft; one naming a device must be plottable on it.
bool checkedWithHost(PlotScheme& scheme, const std::vector<std::string>& assignments,
                     const char* refused, const HostOnDemand& host, std::ostream& err) {
  const std::string name = term(scheme.ProjectName);
  // With neither device nor paper set, the scheme is accepted as it is and no host is opened.
  if (scheme.PrinterName.empty() && scheme.PaperCanonicalName.empty()) {
    fmt::print(err,
               "velora: note: scheme {} names no plot device yet; set PrinterName and "
               "PaperCanonicalName before plotting with it\n",
               name);
    return true;
  }
  // An empty callback counts as no host; calling it may open the session.
  Session* session = host ? host() : nullptr;
  if (!session) {
    fmt::print(err, "velora: scheme {} {}: its device cannot be checked without the host\n", name,
               refused);
    return false;
  }
  std::string problem =
      fillPaperFromDevice(*session, scheme, assigns(assignments, u"PaperLocaleName"));
  if (problem.empty()) return true;
  fmt::print(err, "velora: scheme {} {}: {}\n", name, refused, problem);
  return false;
}

bool save(VArray<PlotScheme>& schemes, const std::string& file, std::ostream& err) {
  SaveXmlFile(schemes, file);
  AnsiText description;
  // Success is judged by the kernel's last error after the save.
  if (VelLastError(description) != 0) {
    fmt::print(err, "velora: cannot write {}: {}\n", file, description);
    return false;
  }
  return true;
}

}  // namespace

int runSchemes(const SchemesJob& job, std::ostream& out, std::ostream& err,
               const HostOnDemand& host) {
  std::string file = job.schemeFile.empty() ? defaultSchemeFile() : job.schemeFile;
  VArray<PlotScheme> schemes;
  ReadXmlFile(schemes, file);
  bool exists = std::filesystem::exists(std::filesystem::path(file));
  // A missing file is allowed only for add, which creates it; any other action, or a file holding
  // no scheme, ends with status 1.
  if (!schemes.isSized() && !(job.action == "add" && !exists)) {
    fmt::print(err, "velora: no plot schemes could be read from {}\n", file);
    return 1;
  }
  if (job.action == "list") {
    listSchemes(schemes, out);
    return 0;
  }
  // The name is taken from the terminal's code page to compare with stored names.
  Text name = fromAnsi(job.name);
  Long index = findScheme(schemes, name);
  if (job.action == "add") {
    if (index >= 0) {
      fmt::print(err, "velora: a scheme named {} exists already in {}\n", job.name, file);
      return 1;
    }
    PlotScheme scheme;
    scheme.ProjectName = name;
    scheme.IsUse = kTrue;
    scheme.NumberOfCopies = 1;
    applyAssignments(scheme, job.assignments);
    if (!checkedWithHost(scheme, job.assignments, "not added", host, err)) return 1;
    // Grows the array by one, or sizes an unsized one to a single slot at 0; the new scheme goes
    // last.
    schemes.redimPreserve(schemes.isSized() ? schemes.ubound() + 1 : 0);
    schemes[schemes.ubound()] = scheme;
    return save(schemes, file, err) ? 0 : 1;
  }
  if (index < 0) {
    fmt::print(err, "velora: no scheme named {} in {}\n", job.name, file);
    return 1;
  }
  if (job.action == "show") {
    for (const std::string& field : schemeFieldNames())
      fmt::print(out, "{:<20} {}\n", field, term(fromUtf8(schemeFieldText(schemes[index], field))));
    return 0;
  }
  if (job.action == "set") {
    // A copy is edited, so the stored scheme is replaced only after the device check passes.
    PlotScheme scheme = schemes[index];
    applyAssignments(scheme, job.assignments);
    // The device is checked only when PrinterName or PaperCanonicalName is assigned.
    bool deviceOrPaper =
        assigns(job.assignments, u"PrinterName") || assigns(job.assignments, u"PaperCanonicalName");
    if (deviceOrPaper && !checkedWithHost(scheme, job.assignments, "not changed", host, err))
      return 1;
    schemes[index] = scheme;
    return save(schemes, file, err) ? 0 : 1;
  }
  if (job.action == "remove") {
    std::vector<PlotScheme>& items = schemes.items();
    // `items()` counts from 0 while `index` uses the array's bounds, hence the subtraction of
    // `lbound`.
    items.erase(items.begin() + (index - schemes.lbound()));
    // A list of one nameless scheme is how the file is removed when nothing is left.
    if (items.empty()) items.push_back(PlotScheme{});
    return save(schemes, file, err) ? 0 : 1;
  }
  fmt::print(err, "velora: unknown action {}\n", job.action);
  return 1;
}

CommandRegistration schemesCommand() {
  return {
      .name = "schemes",
      .help = "List and edit plot schemes",
      .define = [](CLI::App& command) -> CommandRun {
        auto job = std::make_shared<SchemesJob>();
        command.require_subcommand(1);
        addSchemesOption(command, job->schemeFile);
        // Each subcommand records its own name as the job's action when it runs; `named` adds the
        // required scheme name and `assigns` the list of FIELD=VALUE.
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
          // `opened` keeps the first open's result, so the session is opened at most once and a
          // failed open gives null on every later call.
          HostOnDemand host = [&]() -> Session* {
            if (!opened) opened = openSession(session);
            return *opened ? &session : nullptr;
          };
          return runSchemes(*job, out, err, host);
        };
      },
      .needsHost = false,
  };
}

}  // namespace vel::app
