// Plot devices as configuration files: one text file per device in the devices folder, so that a
// user adds a device by dropping a file beside the shipped ones. The format (UTF-8):
//
//   # a comment
//   name = Adobe PDF
//   driver = pdf-printer          # pdf | ps | png | pdf-printer
//   default_paper = A4
//   resolution = 200              # dots per inch, for png
//   output_folder = ~/Velora      # where a plot to the device (not to a file) is written
//   save_dialog_timeout = 60      # seconds the pdf-printer's save dialog waits for an answer
//
//   [paper]
//   canonical = A4
//   locale = A4
//   size = 209.973327636719 x 297.031829833984   # width x height in millimetres
//   margins = 0 0 0 0             # unprintable left, bottom, right, top in millimetres
//
// Keys ignore letter case; unknown keys are refused, so that a misspelt one is not silently lost.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "vel/automation.h"

namespace vel::host {

enum class DeviceDriver { Pdf, PostScript, Png, PdfPrinter };

struct PaperConfig {
  std::string canonicalName;
  std::string localeName;
  double widthMm = 0, heightMm = 0;
  double marginLeft = 0, marginBottom = 0, marginRight = 0, marginTop = 0;
};

struct DeviceConfig {
  std::string name;
  DeviceDriver driver = DeviceDriver::Pdf;
  std::string defaultPaper;
  double resolutionDpi = 200;
  std::string outputFolder;  // as written; "~" stands for the home folder
  double saveDialogTimeoutSeconds = 60;
  std::vector<PaperConfig> papers;
  std::filesystem::path source;  // the file it came from
};

// Parses one device file's text; a vel::Failure naming the source and line when it is not valid.
DeviceConfig parseDeviceConfig(std::string_view text, const std::string& sourceName);

// Every "*.device" file of the folder, by file name order. A file that does not parse is left out
// and its failure added to `problems` (when given), so one broken file never hides the others.
std::vector<DeviceConfig> loadDeviceFolder(const std::filesystem::path& folder,
                                           std::vector<std::string>* problems = nullptr);

// The folder of a device plot: output_folder with "~" expanded, else the home folder's "Velora".
std::filesystem::path deviceOutputFolder(const DeviceConfig& device);

}  // namespace vel::host
