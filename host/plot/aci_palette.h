// The colour index palette: what RGB an index colour (1..255) stands for.
#pragma once

#include <cstdint>

#include "vel/automation.h"

namespace vel::host {

// 0x00RRGGBB of an index colour. 7 is the foreground colour and reads as white here, as on a dark
// screen; 0 (by block), 256 (by layer) and anything else outside 1..255 also read as 7, since an
// unresolved colour at the top level is drawn in the foreground colour.
std::uint32_t aciToRgb(int aci) noexcept;

// The same on white paper: 7 plots black. Only 7 changes; white from 255 or a true colour stays
// white, as the user chose it.
std::uint32_t aciToPaperRgb(int aci) noexcept;

}  // namespace vel::host
