/*
 * Checks a scheme's device and paper against the lists the host reports through the session's
 * document. When both are known, it copies the paper's size, and possibly its shown name, into the
 * scheme. fillPaperFromDevice stops at the first check that fails and returns a sentence saying
 * why. It writes to the scheme only after every check has passed.
 */
#include "VelMain/commands/scheme_paper.h"

#include <fmt/format.h>

#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::app {
namespace {

// Canonical names are compared exactly, unlike device names, which are compared ignoring case.
// Returns null when no entry matches.
const PaperEntry* findPaper(const VArray<PaperEntry>& papers, const Text& canonical) {
  for (Long i = papers.lbound(); i <= papers.ubound(); ++i)
    if (papers[i].CanonicalName == canonical) return &papers[i];
  return nullptr;
}

}  // namespace

bool isPlotDevice(Session& session, const Text& device) {
  VArray<AnsiText> devices;
  // A device list the host cannot give counts as no match.
  if (GetPlotDevices(session.doc, devices) != kTrue) return false;
  for (Long i = devices.lbound(); i <= devices.ubound(); ++i)
    if (equalsIgnoreCase(fromAnsi(devices[i]), device)) return true;
  return false;
}

std::string fillPaperFromDevice(Session& session, PlotScheme& scheme, bool localeNameGiven) {
  // The ANSI forms serve both the messages and the kernel calls that take the device and paper.
  const std::string device = toAnsi(scheme.PrinterName), paper = toAnsi(scheme.PaperCanonicalName);
  if (scheme.PrinterName.empty())
    return "it names no plot device (PrinterName; velora devices lists them)";
  if (!isPlotDevice(session, scheme.PrinterName))
    return fmt::format("no plot device named \"{}\" (velora devices lists them)", device);
  if (scheme.PaperCanonicalName.empty())
    return fmt::format(
        "it names no paper of \"{}\" (PaperCanonicalName; velora papers \"{}\" lists them)", device,
        device);
  VArray<PaperEntry> papers;
  const PaperEntry* entry = nullptr;
  if (GetPaperList(session.doc, device, papers) == kTrue)
    entry = findPaper(papers, scheme.PaperCanonicalName);
  double width = 0, height = 0;
  // The paper must be in the device's list and also have a size. Either failure gives the same
  // message.
  if (!entry || GetPaperSize(session.doc, device, paper, width, height) != kTrue)
    return fmt::format("device \"{}\" has no paper \"{}\" (velora papers \"{}\" lists them)",
                       device, paper, device);
  scheme.PaperWidth = width;
  scheme.PaperHeight = height;
  // A locale name the user assigned is kept rather than replaced by the host's.
  if (!localeNameGiven) scheme.PaperLocaleName = entry->LocaleName;
  return {};
}

}  // namespace vel::app
