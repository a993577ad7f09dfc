// The port between the renderer's frontend, which knows what a drawing means (layers, blocks,
// linetypes, bulges, texts), and a backend that only paints. Everything crossing it is decided
// and on the paper: millimetres from the paper's lower left corner, y upwards. A backend maps the
// paper onto its surface; the cairo backend does it for PDF, PostScript and PNG, and a recording
// backend keeps the calls as data for tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/drawing/geometry.h"
#include "host/drawing/text_metrics.h"

namespace vel::host {

// How lines are drawn, colour, width and dashes already resolved through layers, blocks and the
// plot style table.
struct PaperPen {
  std::uint32_t rgb = 0;  // 0xRRGGBB
  double widthMm = 0;
  std::vector<double> dashMm;  // dash, gap, dash, gap...; empty: solid
  bool operator==(const PaperPen&) const = default;
};

// A circular arc in a plane of its own, put on the paper by `toPaper`. Under a block's uneven
// scale an arc becomes part of an ellipse; keeping the circle and its map keeps that exact, and
// an ellipse is the unit circle under its own map.
struct PathArc {
  Affine toPaper;
  Vec3 center;
  double radius = 0;
  double start = 0, end = 0;  // radians; end >= start unless clockwise, then end <= start
  bool clockwise = false;
};

// A path on the paper as plain data. An arc joins the current point to its start with a straight
// line, as PostScript's arc does, and begins a sub-path where there is no current point: at the
// path's start and after newSubPath().
class PaperPath {
 public:
  enum class Verb : std::uint8_t { MoveTo, LineTo, ArcTo, Close, NewSubPath };
  struct Element {
    Verb verb;
    Vec3 point;             // MoveTo, LineTo
    std::uint32_t arc = 0;  // ArcTo: index into arcs()
  };

  void moveTo(const Vec3& p) { elements_.push_back({Verb::MoveTo, p}); }
  void lineTo(const Vec3& p) { elements_.push_back({Verb::LineTo, p}); }
  void arcTo(const PathArc& a) {
    elements_.push_back({Verb::ArcTo, {}, static_cast<std::uint32_t>(arcs_.size())});
    arcs_.push_back(a);
  }
  void close() { elements_.push_back({Verb::Close, {}}); }
  void newSubPath() { elements_.push_back({Verb::NewSubPath, {}}); }
  void clear() {
    elements_.clear();
    arcs_.clear();
  }

  bool empty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  const std::vector<PathArc>& arcs() const { return arcs_; }
  const PathArc& arc(const Element& e) const { return arcs_[e.arc]; }

 private:
  std::vector<Element> elements_;
  std::vector<PathArc> arcs_;
};

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

struct Fill {
  enum class Style : std::uint8_t {
    Solid,
    // Also the outline, stroked with the pen's width undashed, so that a thin solid still shows.
    SolidOutlined,
    // From `gradientFromRgb` at `gradientStart` to `gradientToRgb` at `gradientEnd`, even across;
    // a backend that cannot shade fills with the first colour.
    LinearGradient,
  };
  FillRule rule = FillRule::NonZero;
  Style style = Style::Solid;
  std::uint32_t gradientFromRgb = 0, gradientToRgb = 0;  // 0xRRGGBB
  Vec3 gradientStart{}, gradientEnd{};
};

// Glyphs laid out along a baseline (see layoutGlyphs), and the map from their glyph space (text
// heights, y up) to the paper.
struct PaperGlyphs {
  Affine toPaper;
  std::span<const PlacedGlyph> glyphs;
};

// Calls come in painting order. Everything but beginPlot/endPlot paints with the last pen set.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Nothing is painted outside `clipOnPaper` (unless it is not valid).
  virtual void beginPlot(const Box3& clipOnPaper) = 0;
  virtual void endPlot() = 0;

  virtual void setPen(const PaperPen& pen) = 0;
  virtual void strokePath(const PaperPath& path) = 0;
  // A band of even width, a wide polyline: square-cut ends, mitred joins, never dashed.
  virtual void strokeBand(const PaperPath& path, double widthMm) = 0;
  virtual void fillPath(const PaperPath& path, const Fill& fill) = 0;
  virtual void drawGlyphs(const PaperGlyphs& glyphs) = 0;
};

}  // namespace vel::host
