// A backend that keeps what it is asked to paint as data, for tests of the frontend's decisions:
// which entities plot, with which pen, along which path.
#pragma once

#include <string>
#include <vector>

#include "host/plot/render_backend.h"

namespace vel::host {

// One thing painted, with the pen in effect.
struct RecordedPaint {
  enum class Kind { Stroke, Band, Fill, Glyphs };
  Kind kind = Kind::Stroke;
  PaperPen pen;
  PaperPath path;          // Stroke, Band, Fill
  double bandWidthMm = 0;  // Band
  Fill fill;               // Fill
  Affine glyphsToPaper;    // Glyphs: glyph space (text heights) to paper
  std::u32string text;     // Glyphs: their characters
};

class RecordingBackend final : public RenderBackend {
 public:
  void beginPlot(const Box3& clipOnPaper) override;
  void endPlot() override;
  void setPen(const PaperPen& pen) override;
  void strokePath(const PaperPath& path) override;
  void strokeBand(const PaperPath& path, double widthMm) override;
  void fillPath(const PaperPath& path, const Fill& fill) override;
  void drawGlyphs(const PaperGlyphs& glyphs) override;

  Box3 clip;
  int plots = 0;  // beginPlot calls matched by endPlot
  std::vector<RecordedPaint> painted;

 private:
  RecordedPaint& paint(RecordedPaint::Kind kind);
  PaperPen pen_;
  bool open_ = false;
};

}  // namespace vel::host
