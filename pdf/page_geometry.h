// Page measures as the automation objects report them: whole points, from a box given by two
// corners in any order (PDF allows a box written from its upper right corner).
#pragma once

#include "vel/automation.h"

namespace vel::pdf {

struct BoxExtent {
  double width = 0;
  double height = 0;
};

BoxExtent boxExtent(double x1, double y1, double x2, double y2);

// Nearest whole point, halves away from zero; values beyond a Long are held at its ends.
Long wholePoints(double points);

// The page rotations a PDF allows.
inline bool isPageRotation(int degrees) {
  return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

}  // namespace vel::pdf
