// DXF writes a true colour twice: 420 holds the RGB and 62 the nearest index colour, for readers
// that know only indexes. DWG keeps just the RGB.
#pragma once

#include <cstdint>

namespace vel::dwg {

// The index colour 1..255 nearest to 0x00RRGGBB (squared distance, lowest index on a tie).
int nearestAci(std::uint32_t rgb);

}  // namespace vel::dwg
