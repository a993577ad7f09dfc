// The backend that paints through cairo, for every surface the plot devices write (PDF,
// PostScript, PNG). The only place in the host that draws with cairo.
//
// A cairo context that fails once stays failed and paints nothing more, so what cairo or the font
// engine would refuse never reaches it: glyphs larger than the font engine draws are refused
// with a vel::Failure before anything is painted (the frontend leaves that entity out), and pens
// and arcs that cairo would call invalid are drawn as the nearest thing it accepts.
#pragma once

#include <cairo.h>

#include <optional>

#include "host/plot/render_backend.h"

namespace vel::host {

class CairoBackend final : public RenderBackend {
 public:
  // Paper millimetres, y up from the paper's lower left corner, onto the context's user space in
  // surface units (unitsPerMm to the millimetre), y down from the top. The context keeps the map.
  CairoBackend(cairo_t* cr, double unitsPerMm, double paperHeightMm);

  // White paper under what is drawn: an image surface starts out transparent black.
  void paintPaperWhite();

  void beginPlot(const Box3& clipOnPaper) override;
  void endPlot() override;
  void setPen(const PaperPen& pen) override;
  void strokePath(const PaperPath& path) override;
  void strokeBand(const PaperPath& path, double widthMm) override;
  void fillPath(const PaperPath& path, const Fill& fill) override;
  void drawGlyphs(const PaperGlyphs& glyphs) override;

 private:
  void append(const PaperPath& path);
  void flush();

  cairo_t* cr_;
  double unitsPerMm_;
  // Strokes of one pen are gathered into one path and stroked together: a sheet's thousands of
  // lines then cost one stroke operation per pen instead of one each, which is most of the cost
  // of a PDF page. Anything painted another way flushes the gathered path first, so the order of
  // painting is kept; glyphs do not, as they leave the path alone and share its colour.
  std::optional<PaperPen> applied_;  // empty: cairo's pen state is not known, set it all again
  bool pending_ = false;
};

}  // namespace vel::host
