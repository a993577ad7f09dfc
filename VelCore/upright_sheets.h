// Sheets that a plot turned on its paper, shown upright again in the PDF that holds them.
#pragma once

#include "vel/automation.h"

namespace vel::core {

// The page rotation (degrees clockwise, as PDF counts it) that shows upright a sheet plotted with
// the host's plot rotation `plotRotation` (0..3: the drawing turned clockwise on the paper by
// that many quarter turns): 0 for 0, 270 for 1, 180 for 2, 90 for 3.
Integer uprightPageRotation(Long plotRotation);

// Gives every page of the PDF the rotation that shows its sheet upright. A sheet that was not
// turned leaves the file as it is. Quiet: a file that cannot be opened or saved stays as it was,
// and whoever expects it learns that when reading it.
void showSheetUpright(const Text& pdfFile, Long plotRotation);

}  // namespace vel::core
