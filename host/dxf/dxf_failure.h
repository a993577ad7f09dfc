// How a damaged drawing is refused: one host failure number (kNotADrawing) and a description that
// names the file and the line, so the user can open the file at the spot that is wrong.
#pragma once

#include <cstdint>
#include <string_view>

#include "vel/automation.h"

namespace vel::dxf {

// fileName is UTF-8 (as paths are on Linux); line 0 leaves the line out.
[[noreturn]] void failAt(std::string_view fileName, std::uint32_t line, std::u16string_view what);

}  // namespace vel::dxf
