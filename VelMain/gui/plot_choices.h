// What the options panel sets for a batch plot, and the kernel's plot options made from it as
// `velora plot` makes them from its command line.
#pragma once

#include <string>

#include "vel/plot_types.h"

namespace vel::app::gui {

enum class PlotRoute {
  kDevice,    // each frame to its scheme's device; devices named like the PDF printer make PDFs
  kPlotFile,  // every frame to a plot file
  kPdf,       // every frame to PDF, whatever its device
};

struct PlotChoices {
  PlotRoute route = PlotRoute::kPdf;
  int pdfMode = 1;  // 0 a PDF per frame, 1 per drawing, 2 per attribute value
  std::string nameRule = "<Att:DWGNO>";
  std::string pdfPrinter = "Adobe PDF";
  std::string outputFolder;  // UTF-8; "<FilePath>" means each drawing's own folder
  bool autoRotate = true;
  bool rotate180 = false;
  bool overwrite = false;
  std::string arrange = "0;0;3";  // sheet order X;Y;MODE
};

// Empty when the choices can be plotted with, else what to change, in the window's words.
std::string problemWith(const PlotChoices& choices);

// The kernel's options; `outputFolder` already resolved (absolute, or with "<FilePath>").
PlotOptions plotOptionsOf(const PlotChoices& choices, const std::string& outputFolder);

// The PDF printer name the kernel is given: empty sends every device to PDF.
std::string pdfPrinterOf(const PlotChoices& choices);

}  // namespace vel::app::gui
