/*
 * Builds the run report's JSON text by hand and writes it to disk in one piece. `reportJson` walks
 * the drawings once, writing each entry while counting the totals, then adds the folders from
 * `outputFolders`. `foldersElsewhere` compares folders only lexically, without touching the disk.
 * `writeReport` turns a `Failure` from the atomic write into a message on `err` and a false
 * result.
 */
#include "VelMain/plot/plot_report.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <filesystem>
#include <ostream>
#include <set>

#include "VelMain/failure_text.h"
#include "VelMain/json_text.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

// Paths come in the terminal's code page; JSON is UTF-8.
std::string jsonPath(const std::string& ansi) {
  // Text goes from the terminal's code page to the internal form and on to UTF-8; `jsonString`
  // then quotes it.
  return jsonString(toUtf8(fromAnsi(ansi)));
}

const char* statusName(DrawingStatus status) {
  switch (status) {
    case DrawingStatus::kPlotted:
      return "plotted";
    case DrawingStatus::kFailed:
      return "failed";
    case DrawingStatus::kNotReached:
      break;
  }
  // `kNotReached` breaks out of the switch to reach this return.
  return "not reached";
}

}  // namespace

std::vector<std::string> outputFolders(const PlotReport& report) {
  std::set<std::string> folders;
  for (const DrawingOutcome& d : report.drawings)
    for (const std::string& output : d.outputs)
      folders.insert(std::filesystem::path(output).parent_path().lexically_normal().string());
  return {folders.begin(), folders.end()};
}

std::vector<std::string> foldersElsewhere(const std::vector<std::string>& folders,
                                          const std::string& runFolder) {
  std::filesystem::path run = std::filesystem::path(runFolder).lexically_normal();
  // A trailing slash leaves an empty last element after normalising; dropping it lets "/o/sub"
  // compare as "sub" rather than going up first.
  if (!run.has_filename() && run.has_parent_path()) run = run.parent_path();  // "/o/" is "/o"
  std::vector<std::string> elsewhere;
  for (const std::string& folder : folders) {
    std::filesystem::path inside = std::filesystem::path(folder).lexically_relative(run);
    // For run "/o": "/o/sub" gives "sub" and "/o" gives ".", both inside; "/p" gives "../p",
    // elsewhere. An empty result, as when only one path is absolute, also counts as elsewhere.
    if (inside.empty() || *inside.begin() == "..") elsewhere.push_back(folder);
  }
  return elsewhere;
}

std::string reportJson(const PlotReport& report) {
  std::string json = "{\n  \"shard\": ";
  if (report.shard)
    json +=
        fmt::format("{{\"index\": {}, \"count\": {}}}", report.shard->index, report.shard->count);
  else
    json += "null";
  json += ",\n  \"drawings\": [";
  std::size_t plotted = 0, failed = 0, frames = 0, outputs = 0;
  for (std::size_t i = 0; i < report.drawings.size(); ++i) {
    const DrawingOutcome& d = report.drawings[i];
    // Each bool comparison adds 0 or 1 to its count.
    plotted += d.status == DrawingStatus::kPlotted;
    failed += d.status == DrawingStatus::kFailed;
    frames += static_cast<std::size_t>(d.frames);
    outputs += d.outputs.size();
    json += i == 0 ? "\n" : ",\n";
    json += fmt::format("    {{\"drawing\": {}, \"frames\": {}, \"outputs\": [",
                        jsonPath(d.drawing), d.frames);
    for (std::size_t k = 0; k < d.outputs.size(); ++k)
      json += (k == 0 ? "" : ", ") + jsonPath(d.outputs[k]);
    json += fmt::format("], \"status\": \"{}\"}}", statusName(d.status));
  }
  // An empty list closes on its own line as "[]"; a full one closes on a new indented line.
  json += report.drawings.empty() ? "],\n" : "\n  ],\n";
  json += fmt::format(
      "  \"totals\": {{\"drawings\": {}, \"plotted\": {}, \"failed\": {}, \"not_reached\": {}, "
      "\"frames\": {}, \"outputs\": {}}},\n",
      report.drawings.size(), plotted, failed, report.drawings.size() - plotted - failed, frames,
      outputs);
  json += "  \"output_folders\": [";
  std::vector<std::string> folders = outputFolders(report);
  for (std::size_t k = 0; k < folders.size(); ++k)
    json += (k == 0 ? "" : ", ") + jsonPath(folders[k]);
  json += "],\n";
  json += fmt::format("  \"cancelled\": {},\n  \"complete\": {},\n  \"exit_status\": {}\n}}\n",
                      report.cancelled ? "true" : "false", report.complete ? "true" : "false",
                      report.complete ? std::to_string(report.exitStatus) : "null");
  return json;
}

bool writeReport(const std::string& path, const PlotReport& report, std::ostream& err) {
  try {
    writeFileAtomically(std::filesystem::path(path), reportJson(report));
    return true;
  } catch (const Failure& f) {
    // The write is whole or nothing, so a failure here leaves no partial report in its place.
    fmt::print(err, "velora: cannot write the report {}: {}\n", path, failureText(f));
    return false;
  }
}

}  // namespace vel::app
