#include "pdf/page_geometry.h"

#include <cmath>
#include <limits>

namespace vel::pdf {

BoxExtent boxExtent(double x1, double y1, double x2, double y2) {
  return {std::fabs(x2 - x1), std::fabs(y2 - y1)};
}

Long wholePoints(double points) {
  if (std::isnan(points)) return 0;
  double rounded = std::round(points);
  if (rounded >= static_cast<double>(std::numeric_limits<Long>::max()))
    return std::numeric_limits<Long>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<Long>::min()))
    return std::numeric_limits<Long>::min();
  return static_cast<Long>(rounded);
}

}  // namespace vel::pdf
