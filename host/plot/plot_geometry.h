// Where a plot window lands on the paper: the map from drawing coordinates to paper millimetres
// for a window, a paper with its printable area, a rotation, a scale (custom or fit) and centring.
// Pure arithmetic, so that the page geometry is tested without drawing anything.
#pragma once

#include "host/drawing/geometry.h"

namespace vel::host {

struct PlotFrameSetup {
  double windowMin[2] = {0, 0}, windowMax[2] = {0, 0};  // drawing units
  double paperWidthMm = 0, paperHeightMm = 0;
  double marginLeft = 0, marginBottom = 0, marginRight = 0, marginTop = 0;
  // 0..3: the drawing turned clockwise on the paper by 0, 90, 180, 270 degrees. At 1 the
  // drawing's top faces the paper's right edge, so a landscape frame on portrait paper reads
  // upright once a viewer shows the page turned by 270 degrees, as merged PDFs show such sheets.
  int rotation = 0;
  bool fit = true;       // scale to fit the printable area
  double mmPerUnit = 1;  // the custom scale when not fitted
  bool center = false;   // centre on the printable area, else its lower left corner
};

struct PlotPlacement {
  Affine toPaper;        // drawing units to paper millimetres, y upwards from the paper's bottom
  double mmPerUnit = 1;  // the scale in effect (the fitted one when fitting)
  Box3 windowOnPaper;    // the window's rectangle on the paper, millimetres
};

// A window without area (a point or a line) fails with a vel::Failure, as nothing can be fitted.
PlotPlacement placePlot(const PlotFrameSetup& setup);

}  // namespace vel::host
