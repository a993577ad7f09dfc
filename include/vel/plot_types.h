// The records that cross the kernel's boundary for plotting: plot schemes and plot options.
#pragma once

#include "vel/automation.h"

namespace vel {

// One plot scheme, fields in the order the record crosses the boundary. Texts are Unicode here
// and are not converted at the boundary. A new record is all empty: empty texts, zero, false.
struct PlotScheme {
  Text ProjectName;
  Text PrinterName;
  Text PaperLocaleName;
  Text PaperCanonicalName;
  double PaperWidth = 0;  // millimetres, as the host reports the paper
  double PaperHeight = 0;
  Text PrintStyle;           // plot style table file name, e.g. "acad.ctb"
  VBool IsCovered = kFalse;  // true: frames are scaled to fit the paper
  Integer NumberOfCopies = 0;
  Text BlockName;        // frame block names separated by ";"
  VBool IsUse = kFalse;  // counts only when exactly kTrue
  friend bool operator==(const PlotScheme&, const PlotScheme&) = default;
};

// The batch plot's options. Its texts follow the boundary convention (ANSI code page).
// Switches count only when they hold exactly 1.
struct PlotOptions {
  Long Reserved = 0;     // belongs to the main program; the kernel never reads it
  AnsiText ArrangeText;  // "X;Y;MODE": X and Y count as true when exactly "0"
  Integer AutoRotate = 0;
  Integer Rotate180 = 0;
  Integer ToFile = 0;
  Integer PdfMode = 0;    // 0 a file per frame, 1 per drawing, 2 per run of an attribute value
  AnsiText NameRule;      // "<Att:TAG>" in PDF mode 2
  AnsiText OutputFolder;  // "<FilePath>" anywhere stands for the drawing's own folder
  VBool Overwrite = kFalse;
};

// One paper of a device as the paper query hands it over. Texts are Unicode and are not converted
// at the boundary. The main program may keep more of its own beside these; the kernel sets these
// two and nothing else.
struct PaperEntry {
  Text CanonicalName;  // the host's canonical media name
  Text LocaleName;     // the localized name, for display
  friend bool operator==(const PaperEntry&, const PaperEntry&) = default;
};

}  // namespace vel
