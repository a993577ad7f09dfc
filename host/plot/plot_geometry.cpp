/*
 * Computes the affine map from a plot window in drawing units onto paper in millimetres. The
 * window is turned by quarter turns, scaled to fit or at a given scale, and placed at the margins
 * or centred. Empty windows and unusable scales throw.
 */
#include "host/plot/plot_geometry.h"

#include <algorithm>
#include <cmath>

#include "vel/host.h"

namespace vel::host {

PlotPlacement placePlot(const PlotFrameSetup& s) {
  double w = s.windowMax[0] - s.windowMin[0], h = s.windowMax[1] - s.windowMin[1];
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
    throw Failure(acad::herr::kInvalidInput, u"打印窗口没有面积");
  // Normalises any rotation count to 0–3: -1 gives 3 and 5 gives 1.
  int r = ((s.rotation % 4) + 4) % 4;
  bool quarter = r == 1 || r == 3;
  double turnedW = quarter ? h : w, turnedH = quarter ? w : h;
  double areaW = s.paperWidthMm - s.marginLeft - s.marginRight;
  double areaH = s.paperHeightMm - s.marginBottom - s.marginTop;

  PlotPlacement p;
  // Fit takes the smaller ratio so both sides fit: an area of 200 x 287 mm and a window of 100 x
  // 50 give min(2, 5.74) = 2 mm per unit. Margins wider than the paper make the ratio negative and
  // throw below.
  p.mmPerUnit = s.fit ? std::min(areaW / turnedW, areaH / turnedH) : s.mmPerUnit;
  if (!(p.mmPerUnit > 0) || !std::isfinite(p.mmPerUnit))
    throw Failure(acad::herr::kInvalidInput, u"打印比例无效");

  // Turn the window about its centre (clockwise, hence the negative angle), then put its turned
  // box on the paper.
  double cx = (s.windowMin[0] + s.windowMax[0]) / 2, cy = (s.windowMin[1] + s.windowMax[1]) / 2;
  double sizeW = turnedW * p.mmPerUnit, sizeH = turnedH * p.mmPerUnit;
  double left = s.marginLeft, bottom = s.marginBottom;
  if (s.center) {
    left += (areaW - sizeW) / 2;
    bottom += (areaH - sizeH) / 2;
  }
  // Moves the window centre to the origin, turns it, scales it, then moves it to the centre of the
  // placed box.
  p.toPaper = Affine::translate({-cx, -cy, 0})
                  .then(Affine::rotate(-r * std::numbers::pi / 2))
                  .then(Affine::scale(p.mmPerUnit, p.mmPerUnit))
                  .then(Affine::translate({left + sizeW / 2, bottom + sizeH / 2, 0}));
  // Quarter turns are exact: keep the matrix free of cos(90°) residue.
  auto snap = [](double& v) {
    if (std::abs(v) < 1e-12) v = 0;
  };
  snap(p.toPaper.a), snap(p.toPaper.b), snap(p.toPaper.c), snap(p.toPaper.d);
  // The window's placed rectangle on paper, from its lower-left corner to its upper-right corner.
  p.windowOnPaper.add({left, bottom, 0});
  p.windowOnPaper.add({left + sizeW, bottom + sizeH, 0});
  return p;
}

}  // namespace vel::host
