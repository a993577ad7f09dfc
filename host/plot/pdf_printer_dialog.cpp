/*
 * Turns a drawing name into the PDF printer's proposed file name, asks the program's save dialog
 * with the device's folder and timeout, and maps the answer to a path, a Failure, or nothing. Only
 * a chosen name yields a path. Only a missing dialog or a missing display yields nothing, and the
 * missing display is reported once.
 */
#include "host/plot/pdf_printer_dialog.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

#include "vel/host.h"
#include "vel/platform/save_dialog.h"
#include "vel/platform/text.h"

namespace vel::host {

namespace fs = std::filesystem;

Text plotStem(const Text& drawingName) {
  // Only the last dot is cut, and only when it is not the first character: "plan.v2.dxf" gives
  // "plan.v2".
  if (drawingName.empty()) return u"Drawing";
  Text stem = drawingName;
  if (auto dot = stem.rfind(u'.'); dot != Text::npos && dot > 0) stem.resize(dot);
  return stem;
}

Text proposedPdfName(const Text& drawingName) {
  return plotStem(drawingName) + u"Model (1).pdf";
}

fs::path savedPdfPath(const Text& name, const fs::path& folder) {
  Text file = name;
  // "report" becomes "report.pdf" and "Report.PDF" stays as it is. An absolute name keeps its own
  // folder.
  if (file.size() < 4 || !equalsIgnoreCase(file.substr(file.size() - 4), u".pdf")) file += u".pdf";
  fs::path path(toUtf8(file));
  return path.is_absolute() ? path : folder / path;
}

std::optional<fs::path> askPdfPrinterPath(const DeviceConfig& device, const Text& drawingName,
                                          Long sheet) {
  std::shared_ptr<SaveDialog> dialog = saveDialog();
  if (!dialog) return std::nullopt;
  fs::path folder = deviceOutputFolder(device);
  SaveDialogRequest request;
  request.title = kPdfSaveDialogTitle;
  request.proposedName = proposedPdfName(drawingName);
  request.folder = fromUtf8(folder.string());
  // Seconds become whole milliseconds: 60 gives 60000 and 0.5 gives 500.
  request.timeout = std::chrono::milliseconds(
      static_cast<long long>(std::llround(device.saveDialogTimeoutSeconds * 1000)));
  request.sheet = sheet;
  SaveDialogAnswer answer = dialog->ask(request);
  switch (answer.outcome) {
    case SaveDialogAnswer::Outcome::kSaved: {
      fs::path path = savedPdfPath(answer.name, folder);
      // The printer's own folder is made on first use; any other folder must be there.
      std::error_code ignored;
      // The folder is created only when the chosen file lies directly in the device folder; a
      // failure to create it is ignored here.
      if (path.parent_path() == folder) fs::create_directories(folder, ignored);
      return path;
    }
    case SaveDialogAnswer::Outcome::kCancelled:
      // Both cancelling and a timeout are reported with the user-cancelled code, and the message
      // names the device.
      throw Failure(acad::herr::kUserCancelled,
                    fromUtf8(device.name) + u"：保存对话框已取消，没有写出 PDF");
    case SaveDialogAnswer::Outcome::kTimedOut: {
      std::ostringstream why;
      why << device.name << "：保存对话框在 " << device.saveDialogTimeoutSeconds
          << " 秒内无人应答，没有写出 PDF";
      throw Failure(acad::herr::kUserCancelled, fromUtf8(why.str()));
    }
    case SaveDialogAnswer::Outcome::kNotShown:
      // Nobody was asked: writing elsewhere without asking would put the PDF where nobody
      // looks for it.
      throw Failure(acad::herr::kNotAvailable, fromUtf8(device.name) + u"：保存对话框无法显示（" +
                                                   answer.why + u"），没有写出 PDF");
    // Falls through to the one-time note and returns nothing.
    case SaveDialogAnswer::Outcome::kNoDisplay:
      break;
  }
  // The once_flag is process-wide, so the note appears on the first such call only, whichever
  // device it is for.
  static std::once_flag told;
  std::call_once(told, [&] {
    std::cerr << device.name << ": no save dialog (" << toUtf8(answer.why)
              << "); plots to the device go to " << folder.string() << " without asking\n";
  });
  return std::nullopt;
}

}  // namespace vel::host
