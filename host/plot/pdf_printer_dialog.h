// The PDF printer's save dialog, as the printer asks it when a plot goes to the device: it
// proposes the drawing's name followed by "Model (1).pdf" and takes the name that comes back as
// the PDF to write. Asked through the program's save dialog (vel/platform/save_dialog.h); where a
// program set none, or no display can show one, the printer writes into its output folder without
// asking, as a printer without a dialog would.
#pragma once

#include <filesystem>
#include <optional>

#include "host/plot/device_config.h"
#include "vel/automation.h"

namespace vel::host {

inline constexpr char16_t kPdfSaveDialogTitle[] = u"另存 PDF 文件为";

// "plan.dxf" gives "plan"; a drawing without a name is "Drawing".
Text plotStem(const Text& drawingName);

// "planModel (1).pdf": what the printer proposes for the drawing.
Text proposedPdfName(const Text& drawingName);

// The file a name from the dialog stands for: a relative name lies in `folder`, and ".pdf" is
// appended unless the name ends with it (in any letter case).
std::filesystem::path savedPdfPath(const Text& name, const std::filesystem::path& folder);

// Asks for the PDF of one plot to the device, for sheet `sheet` (0: none said). The path chosen;
// nothing when there is no display to ask on (told once on stderr); a vel::Failure when the
// dialog was cancelled, nobody answered it in the device's time once it was shown, or it could
// not be shown on the display there is, saying why.
std::optional<std::filesystem::path> askPdfPrinterPath(const DeviceConfig& device,
                                                       const Text& drawingName, Long sheet = 0);

}  // namespace vel::host
