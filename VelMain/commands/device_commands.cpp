/*
 * Answers four read-only questions to the host about plotting: its plot devices, its plot style
 * tables, a device's papers and a paper's size. Each registration builds a DeviceJob from its
 * positional arguments and hands it to runDeviceQuery, which picks the kernel query by job.query
 * and prints one result a line to out. Failures go to err with status 1. Papers and paper-size
 * first check that the device exists, so their message can name that cause.
 */
#include "VelMain/commands/device_commands.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <CLI/CLI.hpp>

#include <ostream>

#include "VelMain/commands/scheme_paper.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

// Walks the array between its own lower and upper bounds, so an array that does not start at 0 is
// printed whole. An empty array prints nothing and still returns 0 when the host answered.
int listTexts(VBool answered, const VArray<AnsiText>& items, const char* what, std::ostream& out,
              std::ostream& err) {
  if (answered != kTrue) {
    fmt::print(err, "velora: the host could not list its {}\n", what);
    return 1;
  }
  for (Long i = items.lbound(); i <= items.ubound(); ++i) fmt::print(out, "{}\n", items[i]);
  return 0;
}

}  // namespace

// Devices and Styles return straight from the switch. Papers and PaperSize break out to the device
// check below, which both of them need.
int runDeviceQuery(Session& session, const DeviceJob& job, std::ostream& out, std::ostream& err) {
  VArray<AnsiText> items;
  switch (job.query) {
    case DeviceQuery::Devices:
      return listTexts(GetPlotDevices(session.doc, items), items, "plot devices", out, err);
    case DeviceQuery::Styles:
      return listTexts(GetPlotStyles(session.doc, items), items, "plot style tables", out, err);
    case DeviceQuery::Papers:
    case DeviceQuery::PaperSize:
      break;
  }
  // The queries only say false; name the usual cause before asking.
  if (!isPlotDevice(session, fromAnsi(job.device))) {
    fmt::print(err, "velora: no plot device named \"{}\" (velora devices lists them)\n",
               job.device);
    return 1;
  }
  if (job.query == DeviceQuery::Papers) {
    VArray<PaperEntry> papers;
    if (GetPaperList(session.doc, job.device, papers) != kTrue) {
      fmt::print(err, "velora: the host could not list the papers of \"{}\"\n", job.device);
      return 1;
    }
    // The canonical name is left-aligned in 44 columns so the shown names line up. A longer name
    // pushes its shown name right but is not cut.
    for (Long i = papers.lbound(); i <= papers.ubound(); ++i)
      fmt::print(out, "{:<44} {}\n", toAnsi(papers[i].CanonicalName), toAnsi(papers[i].LocaleName));
    return 0;
  }
  // Width and height come back through the references. {:.15g} prints up to 15 significant digits
  // without trailing zeros, so 210 prints as 210 and 297.5 as 297.5.
  double width = 0, height = 0;
  if (GetPaperSize(session.doc, job.device, job.paper, width, height) != kTrue) {
    fmt::print(err, "velora: device \"{}\" has no paper \"{}\" (velora papers \"{}\" lists them)\n",
               job.device, job.paper, job.device);
    return 1;
  }
  fmt::print(out, "{:.15g} x {:.15g} mm\n", width, height);
  return 0;
}

namespace {

// The four queries differ in their arguments only: a device for papers, a device and a paper
// for paper-size.
CommandRegistration deviceCommand(const char* name, const char* help, DeviceQuery query) {
  return {.name = name, .help = help, .define = [query](CLI::App& command) -> CommandRun {
            auto job = std::make_shared<DeviceJob>();
            job->query = query;
            // Only the queries that need them get positional arguments; devices and styles declare
            // none.
            if (query == DeviceQuery::Papers || query == DeviceQuery::PaperSize)
              command.add_option("device", job->device, "Plot device name")->required();
            if (query == DeviceQuery::PaperSize)
              command.add_option("paper", job->paper, "Canonical paper name")->required();
            // The job is shared with the returned run, so values CLI11 writes into it while
            // parsing are there when the command runs.
            return [job](Session& session, std::ostream& out, std::ostream& err) {
              return runDeviceQuery(session, *job, out, err);
            };
          }};
}

}  // namespace

CommandRegistration devicesCommand() {
  return deviceCommand("devices", "List the plot devices of the host", DeviceQuery::Devices);
}

CommandRegistration stylesCommand() {
  return deviceCommand(
      "styles", "List the colour-dependent plot style tables (.ctb) of the plot styles folder",
      DeviceQuery::Styles);
}

CommandRegistration papersCommand() {
  return deviceCommand("papers",
                       "List a device's papers: canonical name, then the name shown to users",
                       DeviceQuery::Papers);
}

CommandRegistration paperSizeCommand() {
  return deviceCommand("paper-size",
                       "Print a paper's width and height in millimetres, as schemes store them",
                       DeviceQuery::PaperSize);
}

}  // namespace vel::app
