/*
 * Builds one affine map per text. Glyph-space scaling, shear and alignment offsets come first,
 * then mirroring, rotation and the move to the anchor.
 */
#include "host/drawing/text_placement.h"

#include <cmath>

namespace vel::host {

Affine textGlyphMap(const TextData& t, double advanceCaps, double descent) {
  double h = t.height, wf = t.widthFactor > 0 ? t.widthFactor : 1;
  double advance = advanceCaps * h * wf;
  double kx = 1, ky = 1, rotation = degToRad(t.rotation), dx = 0, dy = 0;
  Vec3 anchor = (t.halign == 0 && t.valign == 0) ? t.insert : t.alignment.value_or(t.insert);
  // Fit and aligned texts span insert to alignment point: an advance of 4 over a length of 8 gives
  // kx 2. Aligned texts scale their height by the same factor.
  if ((t.halign == 3 || t.halign == 5) && t.alignment) {
    double ax = t.alignment->x - t.insert.x, ay = t.alignment->y - t.insert.y;
    double length = std::hypot(ax, ay);
    if (length > 0 && advance > 0) {
      anchor = t.insert;
      rotation = std::atan2(ay, ax);
      kx = length / advance;
      if (t.halign == 3) ky = kx;
    }
  } else {
    if (t.halign == 1 || t.halign == 4) dx = -advance / 2;
    if (t.halign == 2) dx = -advance;
  }
  if (t.halign == 4 || t.valign == 2) dy = -h / 2;
  // Raises the text by its descent so the font's bottom sits on the anchor.
  if (t.valign == 1) dy = descent * h;
  if (t.valign == 3) dy = -h;
  double shear = std::tan(degToRad(t.oblique));
  // Bits 2 and 4 of generation mirror x and y before the rotation.
  double mx = (t.generation & 2) ? -1 : 1, my = (t.generation & 4) ? -1 : 1;
  Affine glyphs;
  glyphs.a = h * wf * kx;
  glyphs.b = 0;
  glyphs.c = h * ky * shear;
  glyphs.d = h * ky;
  glyphs.e = dx * kx;
  glyphs.f = dy;
  return glyphs.then(Affine::scale(mx, my))
      .then(Affine::rotate(rotation))
      .then(Affine::translate(anchor));
}

TextFont textFontOf(const Drawing& d, const std::string& styleName) {
  const TextStyle* s = findTextStyle(d, styleName);
  return s ? TextFont{s->fontFile, s->bigFontFile} : TextFont{};
}

}  // namespace vel::host
