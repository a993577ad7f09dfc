/*
 * Scans index colours 1 to 255 through host::aciToRgb and keeps the first one whose squared
 * distance over the three 8-bit channels is smallest; an exact palette match gives distance 0.
 */
#include "host/dwg/nearest_aci.h"

#include "host/plot/aci_palette.h"

namespace vel::dwg {

int nearestAci(std::uint32_t rgb) {
  auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  int best = 7;
  long bestDistance = -1;
  for (int aci = 1; aci <= 255; ++aci) {
    std::uint32_t p = host::aciToRgb(aci);
    long d = 0;
    for (int shift : {16, 8, 0}) {
      long delta = channel(p, shift) - channel(rgb, shift);
      d += delta * delta;
    }
    if (bestDistance < 0 || d < bestDistance) {
      best = aci;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace vel::dwg
