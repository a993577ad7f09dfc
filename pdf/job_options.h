// The converter's job options: the names of the standard settings of the automation interface,
// mapped onto the pdfwrite presets that serve the same purpose.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "vel/automation.h"

namespace vel::pdf {

// "" for the default settings; "/screen", "/default", "/printer" or "/prepress" for "Smallest
// File Size", "Standard", "High Quality Print" and "Press Quality" (letter case ignored, a
// ".joboptions" ending allowed). Nothing for a name it does not know.
std::optional<std::string> pdfSettingsFor(const Text& jobOptions);

// Where the converter writes its log: the PDF's name with ".log" in place of a ".pdf" ending
// (in any letter case) or of whatever extension it has.
std::filesystem::path logPathFor(const std::filesystem::path& pdf);

}  // namespace vel::pdf
