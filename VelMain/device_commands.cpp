/*
 * Answers the device queries by asking the host through the session's document: its plot devices,
 * its plot style tables, a device's papers, or a paper's size. Each query prints its list or size
 * to out and returns 0. It returns 1 with a line on err when the host gives no answer or the
 * device is unknown.
 */
#include "VelMain/device_commands.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <ostream>

#include "vel/platform/text.h"

namespace vel::app {
namespace {

// Names are compared ignoring case. A device list the host cannot give counts as an unknown
// device.
bool knownDevice(Session& session, const std::string& device) {
  VArray<AnsiText> devices;
  if (GetPlotDevices(session.doc, devices) != kTrue) return false;
  for (Long i = devices.lbound(); i <= devices.ubound(); ++i)
    if (equalsIgnoreCase(fromAnsi(devices[i]), fromAnsi(device))) return true;
  return false;
}

int listTexts(VBool answered, const VArray<AnsiText>& items, const char* what, std::ostream& out,
              std::ostream& err) {
  if (answered != kTrue) {
    fmt::print(err, "velora: the host could not list its {}\n", what);
    return 1;
  }
  // Items are printed as the host gives them, one per line.
  for (Long i = items.lbound(); i <= items.ubound(); ++i) fmt::print(out, "{}\n", items[i]);
  return 0;
}

}  // namespace

int runDeviceQuery(Session& session, const DeviceJob& job, std::ostream& out, std::ostream& err) {
  VArray<AnsiText> items;
  switch (job.query) {
    case DeviceQuery::Devices:
      return listTexts(GetPlotDevices(session.doc, items), items, "plot devices", out, err);
    case DeviceQuery::Styles:
      return listTexts(GetPlotStyles(session.doc, items), items, "plot style tables", out, err);
    case DeviceQuery::Papers:
    // Both of these need the device checked first, so they fall through to the code below.
    case DeviceQuery::PaperSize:
      break;
  }
  // The queries only say false; name the usual cause before asking.
  if (!knownDevice(session, job.device)) {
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
    for (Long i = papers.lbound(); i <= papers.ubound(); ++i)
      fmt::print(out, "{:<44} {}\n", toAnsi(papers[i].CanonicalName), toAnsi(papers[i].LocaleName));
    return 0;
  }
  double width = 0, height = 0;
  if (GetPaperSize(session.doc, job.device, job.paper, width, height) != kTrue) {
    fmt::print(err, "velora: device \"{}\" has no paper \"{}\" (velora papers \"{}\" lists them)\n",
               job.device, job.paper, job.device);
    return 1;
  }
  // {:.15g} drops trailing zeros, so a size of 210 by 297 prints as "210 x 297 mm".
  fmt::print(out, "{:.15g} x {:.15g} mm\n", width, height);
  return 0;
}

}  // namespace vel::app
