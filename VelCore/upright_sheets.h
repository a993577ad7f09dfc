// Sheets that a plot turned on its paper, shown upright again in the PDF that holds them.
#pragma once

#include "vel/automation.h"

namespace vel::core {

// The page rotation (degrees clockwise, as PDF counts it) that shows upright a sheet plotted with
// the host's plot rotation `plotRotation` (0..3: the drawing turned clockwise on the paper by
// that many quarter turns): 0 for 0, 270 for 1, 180 for 2, 90 for 3. A frame inserted turned
// (`frameRotation` radians, counter-clockwise, taken to the nearest quarter turn) is turned back
// as well, so that its title block reads as it does in an unturned frame.
Integer uprightPageRotation(Long plotRotation, double frameRotation = 0);

// Gives every page of the PDF the rotation that shows its sheet upright. A sheet that was not
// turned leaves the file as it is. Quiet: a file that cannot be opened or saved stays as it was,
// and whoever expects it learns that when reading it.
void showSheetUpright(const Text& pdfFile, Long plotRotation, double frameRotation = 0);

}  // namespace vel::core
