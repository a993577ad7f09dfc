#include "host/plot/recording_backend.h"

namespace vel::host {

void RecordingBackend::beginPlot(const Box3& clipOnPaper) {
  clip = clipOnPaper;
  open_ = true;
}

void RecordingBackend::endPlot() {
  if (open_) ++plots;
  open_ = false;
}

void RecordingBackend::setPen(const PaperPen& pen) {
  pen_ = pen;
}

RecordedPaint& RecordingBackend::paint(RecordedPaint::Kind kind) {
  RecordedPaint& p = painted.emplace_back();
  p.kind = kind;
  p.pen = pen_;
  return p;
}

void RecordingBackend::strokePath(const PaperPath& path) {
  paint(RecordedPaint::Kind::Stroke).path = path;
}

void RecordingBackend::strokeBand(const PaperPath& path, double widthMm) {
  RecordedPaint& p = paint(RecordedPaint::Kind::Band);
  p.path = path;
  p.bandWidthMm = widthMm;
}

void RecordingBackend::fillPath(const PaperPath& path, const Fill& fill) {
  RecordedPaint& p = paint(RecordedPaint::Kind::Fill);
  p.path = path;
  p.fill = fill;
}

void RecordingBackend::drawGlyphs(const PaperGlyphs& glyphs) {
  RecordedPaint& p = paint(RecordedPaint::Kind::Glyphs);
  p.glyphsToPaper = glyphs.toPaper;
  for (const PlacedGlyph& g : glyphs.glyphs) p.text += g.codePoint;
}

}  // namespace vel::host
