/*
 * Chooses how a hatch reaches the backend: a linear gradient, a solid even-odd fill, or its
 * pattern's pieces stroked as lines. paintHatch first sets the entity's pen without dashes, then
 * takes one branch. Gradient fills use the paths the hatch style selects, while a solid-fill hatch
 * uses every path. For a pattern, boundaries are flattened in drawing units derived from a fixed
 * paper tolerance, cut by the pattern lines, and stroked as one path. A pattern that cannot be
 * drawn falls back to a solid fill of the selected paths.
 */
#include "host/plot/hatch_paint.h"

#include <algorithm>
#include <cmath>

#include "host/plot/aci_palette.h"
#include "host/plot/hatch_pattern.h"
#include "host/plot/plot_style_table.h"
#include "host/plot/render_frontend.h"
#include "host/plot/render_paths.h"

namespace vel::host {
namespace {

// Boundaries are flattened this close to their curves on paper, below what a pen shows.
constexpr double kFlatteningMm = 0.02;

// Square root of the absolute determinant, the map's mean linear scale: scaling x and y by 2 gives
// a determinant of 4 and a scale of 2. Dividing kFlatteningMm by it turns the paper tolerance into
// drawing units.
double scaleOf(const Affine& m) {
  return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

void fillSolid(RenderBackend& out, const std::vector<const HatchPath*>& paths, const Hatch& h,
               const Affine& toPaper, Fill fill = {FillRule::EvenOdd, Fill::Style::Solid}) {
  PaperPath path;
  // All paths go into one path and are filled even-odd, so a path lying inside another leaves a
  // hole.
  for (const HatchPath* p : paths) appendHatchBoundary(path, toPaper, *p, h.elevation);
  out.fillPath(path, fill);
}

std::uint32_t plotted(const Color& c, const PlotStyleTable* styles) {
  // Any colour index outside 1–255 is looked up as index 7 before the style table maps it.
  int aci = c.aci >= 1 && c.aci <= 255 ? c.aci : 7;
  return applyPlotStyle(styles, aci, c.rgb, 0).rgb;
}

// Mixes each byte of the red, green and blue channels separately and rounds it: 0x000000 to
// 0xFFFFFF at t = 0.5 gives 127.5, rounded to 128 per channel, which is 0x808080.
std::uint32_t mix(std::uint32_t from, std::uint32_t to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << shift;
  }
  return out;
}

// Every gradient is shown as a linear one at its angle across the filled area: the first colour
// on the side the angle points away from. A one-colour gradient runs from its colour to that
// colour lightened by its tint.
void fillGradient(RenderBackend& out, const std::vector<const HatchPath*>& paths, const Hatch& h,
                  const Affine& toPaper, const PaperPen& pen, const PlotStyleTable* styles) {
  const HatchGradient& g = *h.gradient;
  // With no colours, the pen's colour is the gradient's first colour.
  std::uint32_t from = g.colors.empty() ? pen.rgb : plotted(g.colors[0], styles);
  std::uint32_t to = g.oneColor || g.colors.size() < 2 ? mix(from, 0xFFFFFF, g.tint)
                                                       : plotted(g.colors[1], styles);
  Vec3 dir{std::cos(g.angle), std::sin(g.angle), 0};
  // lo starts above hi to mean that no point has been seen yet; the first point seen becomes the
  // anchor.
  double lo = HUGE_VAL, hi = -HUGE_VAL, tolerance = kFlatteningMm / scaleOf(toPaper);
  Vec3 anchor;
  for (const HatchPath* p : paths)
    for (const Vec3& q : flattenHatchPath(*p, h.elevation, tolerance)) {
      double t = q.x * dir.x + q.y * dir.y;
      if (lo > hi) anchor = q;
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
  Fill fill{FillRule::EvenOdd, Fill::Style::LinearGradient, from, to};
  // The ends are the anchor slid along the angle to the smallest and largest projections. With
  // angle 0, points spanning x from 2 to 10 and an anchor at x = 2, the gradient runs from x = 2
  // to x = 10 before mapping to paper.
  if (lo < hi) {
    double at = anchor.x * dir.x + anchor.y * dir.y;
    auto along = [&](double t) {
      return toPaper.apply({anchor.x + dir.x * (t - at), anchor.y + dir.y * (t - at), h.elevation});
    };
    fill.gradientStart = along(lo);
    fill.gradientEnd = along(hi);
  }
  // When the ends coincide on paper (no points, or no extent along the angle), a plain solid fill
  // replaces the gradient; the pen set next carries the first colour.
  if (!(fill.gradientStart.x != fill.gradientEnd.x || fill.gradientStart.y != fill.gradientEnd.y))
    fill = {FillRule::EvenOdd, Fill::Style::Solid};
  out.setPen({from, pen.widthMm, {}});
  fillSolid(out, paths, h, toPaper, fill);
}

}  // namespace

void paintHatch(RenderBackend& out, const Hatch& h, const Affine& toPaper, const PaperPen& pen,
                const PlotStyleTable* styles) {
  // A pattern's lines carry their own dashes, never the linetype's.
  PaperPen undashed = pen;
  undashed.dashMm.clear();
  out.setPen(undashed);
  if (h.gradient) return fillGradient(out, hatchPathsToFill(h), h, toPaper, pen, styles);
  if (h.solidFill) {
    std::vector<const HatchPath*> all;
    for (const HatchPath& p : h.paths) all.push_back(&p);
    return fillSolid(out, all, h, toPaper);
  }
  std::vector<const HatchPath*> paths = hatchPathsToFill(h);
  double scale = scaleOf(toPaper);
  // A zero or NaN scale would make the tolerance infinite, so nothing is painted.
  if (!(scale > 0)) return;
  std::vector<HatchRing> rings;
  for (const HatchPath* p : paths)
    rings.push_back(flattenHatchPath(*p, h.elevation, kFlatteningMm / scale));
  HatchPatternLimits limits;
  limits.toPaper = toPaper;
  std::optional<std::vector<HatchSegment>> segments =
      hatchPatternSegments(patternLinesOf(h), rings, limits);
  // No segments means the pattern was too fine on paper or had too many pieces; the area prints
  // solid instead.
  if (!segments) return fillSolid(out, paths, h, toPaper);
  if (segments->empty()) return;
  PaperPath path;
  // Each segment is its own subpath, so a single stroke call draws every piece.
  for (const HatchSegment& s : *segments) {
    path.moveTo(toPaper.apply(s.from));
    path.lineTo(toPaper.apply(s.to));
  }
  out.strokePath(path);
}

}  // namespace vel::host
