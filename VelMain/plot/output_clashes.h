// Drawings of one run whose outputs would take the same names. Outputs are named after the
// drawing's file name (PLAN.pdf, PLAN-001.pdf, PLAN-001.plt), so plan.dxf from two folders would
// write the same files into the output folder and the later one replace the earlier one.
#pragma once

#include <string>
#include <vector>

#include "VelMain/drawing_arguments.h"

namespace vel::app {

// Gives each drawing whose outputs would meet another's a sub-folder of its own below the output
// folder: the drawing's folder as it lies below the folder the clashing drawings have in common
// (a/plan.dxf and b/plan.dxf write into a/ and b/), as --recursive keeps the tree below a folder
// argument; where that still meets (plan.dxf beside plan.dwg), the drawing's file name as well.
// Drawings whose outputs meet no other's keep theirs. Returns one line per moved drawing.
std::vector<std::string> separateClashingOutputs(std::vector<DrawingArgument>& drawings);

}  // namespace vel::app
