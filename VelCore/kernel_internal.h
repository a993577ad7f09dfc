// Kernel routines that are not exported but serve several modules.
#pragma once

#include "vel/automation.h"

namespace vel::core {

// The text without the number at its start, or at its end with `fromEnd` exactly true; texts in
// the boundary's code page, as the numbering tool hands them over.
AnsiText StripNumber(const AnsiText& text, VBool fromEnd);

}  // namespace vel::core
