#include "host/plot/render_frontend.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/drawing/annotation_parts.h"
#include "host/drawing/mtext_layout.h"
#include "host/drawing/text_content.h"
#include "host/drawing/text_metrics.h"
#include "host/drawing/text_placement.h"
#include "host/plot/hatch_paint.h"
#include "host/plot/render_constructions.h"
#include "host/plot/render_paths.h"
#include "host/plot/render_pens.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

constexpr int kMaxNesting = 32;
constexpr double kTwoPi = 2 * std::numbers::pi;

double scaleOf(const Affine& m) {
  return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

class Frontend {
 public:
  Frontend(RenderBackend& backend, const Drawing& d, const RenderSettings& s)
      : out_(backend), d_(d), s_(s), pens_(d, s) {}

  void top(const Entity& e) {
    Inherited root;
    root.toWorld = Affine{};
    top_ = &e;
    entity(e, root, 0);
  }

  std::vector<SkippedEntity> skipped() { return std::move(skipped_); }

 private:
  // Sets the entity's pen; false when the entity is not to be plotted.
  bool pen(const Entity& e, const Inherited& in, const Affine& toWorld) {
    const Layer* layer = pens_.layerOf(e, in);
    if (!PenResolver::plotted(e, layer)) return false;
    out_.setPen(pens_.pen(e, layer, in, toWorld));
    return true;
  }

  Affine toPaper(const Affine& toWorld) const { return toWorld.then(s_.toPaper); }

  // One path reused from entity to entity: a backend takes what it needs during the call.
  PaperPath& newPath() {
    path_.clear();
    return path_;
  }

  // Fills other than a hatch's keep the even-odd rule once a hatch has set it, as plots always
  // have: for solids and points, whose outlines never cross themselves twice, it is the same.
  Fill solidFill(Fill::Style style = Fill::Style::Solid) const { return {fillRule_, style}; }

  // ---- entities -------------------------------------------------------------------------

  // One entity that cannot be drawn (a text too large for the font engine, a block too big for
  // memory) is left out; the frame it is part of is still plotted.
  void entity(const Entity& e, const Inherited& in, int depth) {
    if (e.invisible) return;
    try {
      std::visit([&](const auto& data) { shape(e, data, in, depth); }, e.data);
    } catch (const Failure& f) {
      skip(e, toUtf8(f.description()));
    } catch (const std::exception& x) {
      skip(e, x.what());
    }
  }

  void skip(const Entity& e, std::string reason) {
    std::string type = e.type.empty() ? std::string(dxfTypeName(e.data)) : e.type.str();
    skipped_.push_back(
        {e.handle, std::move(type), top_ ? top_->handle : e.handle, std::move(reason)});
  }

  void shape(const Entity& e, const Line& l, const Inherited& in, int) {
    if (!pen(e, in, in.toWorld)) return;
    Affine m = toPaper(in.toWorld);
    PaperPath& path = newPath();
    path.moveTo(m.apply(l.start));
    path.lineTo(m.apply(l.end));
    out_.strokePath(path);
  }

  void shape(const Entity& e, const Circle& c, const Inherited& in, int) {
    if (c.radius <= 0 || !pen(e, in, in.toWorld)) return;
    PaperPath& path = newPath();
    path.newSubPath();
    path.arcTo({toPaper(in.toWorld), c.center, c.radius, 0, kTwoPi});
    path.close();
    out_.strokePath(path);
  }

  void shape(const Entity& e, const Arc& a, const Inherited& in, int) {
    if (a.radius <= 0 || !pen(e, in, in.toWorld)) return;
    double s = a.startAngle * std::numbers::pi / 180, t = a.endAngle * std::numbers::pi / 180;
    while (t <= s) t += kTwoPi;
    PaperPath& path = newPath();
    path.newSubPath();
    path.arcTo({toPaper(in.toWorld), a.center, a.radius, s, t});
    out_.strokePath(path);
  }

  void shape(const Entity& e, const Ellipse& el, const Inherited& in, int) {
    double major = std::hypot(el.majorAxis.x, el.majorAxis.y);
    if (major <= 0 || el.ratio <= 0 || !pen(e, in, in.toWorld)) return;
    double s = el.startParam, t = el.endParam;
    while (t <= s) t += kTwoPi;
    Affine local = Affine::scale(major, major * el.ratio)
                       .then(Affine::rotate(std::atan2(el.majorAxis.y, el.majorAxis.x)))
                       .then(Affine::translate(el.center))
                       .then(in.toWorld);
    PaperPath& path = newPath();
    path.newSubPath();
    path.arcTo({toPaper(local), {}, 1, s, t});
    out_.strokePath(path);
  }

  struct Vertex {
    Vec3 p;
    double startWidth, endWidth, bulge;
  };

  void centreLine(PaperPath& path, const std::vector<Vertex>& v, bool closed, const Affine& m) {
    size_t segments = closed ? v.size() : v.size() - 1;
    path.moveTo(m.apply(v[0].p));
    for (size_t i = 0; i < segments; ++i)
      appendBulgeSegment(path, m, v[i].p, v[(i + 1) % v.size()].p, v[i].bulge);
    if (closed) path.close();
  }

  void polyline(const Entity& e, const std::vector<Vertex>& v, bool closed, const Inherited& in) {
    // A single vertex draws nothing.
    if (v.size() < 2 || !pen(e, in, in.toWorld)) return;
    Affine m = toPaper(in.toWorld);
    bool wide = std::any_of(v.begin(), v.end(),
                            [](const Vertex& x) { return x.startWidth > 0 || x.endWidth > 0; });
    if (!wide) {
      PaperPath& path = newPath();
      centreLine(path, v, closed, m);
      return out_.strokePath(path);
    }
    bool constant = std::all_of(v.begin(), v.end(), [&](const Vertex& x) {
      return x.startWidth == v[0].startWidth && x.endWidth == v[0].startWidth;
    });
    if (constant) {
      // A band of even width is a stroke of that width: joins and arcs come out exact.
      PaperPath& path = newPath();
      centreLine(path, v, closed, m);
      return out_.strokeBand(path, std::max(v[0].startWidth * scaleOf(m), kThinnestLineMm));
    }
    // Tapering widths: each segment a filled band between its two widths.
    size_t segments = closed ? v.size() : v.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
      const Vertex& a = v[i];
      const Vertex& b = v[(i + 1) % v.size()];
      PaperPath& path = newPath();
      appendTaperedSegment(path, m, a.p, b.p, a.bulge, a.startWidth, a.endWidth);
      out_.fillPath(path, solidFill());
    }
  }

  void shape(const Entity& e, const LwPolyline& pl, const Inherited& in, int) {
    std::vector<Vertex> v;
    for (const auto& x : pl.vertices) {
      double sw = pl.constantWidth.value_or(x.startWidth),
             ew = pl.constantWidth.value_or(x.endWidth);
      v.push_back({{x.x, x.y, pl.elevation}, sw, ew, x.bulge});
    }
    polyline(e, v, pl.closed, in);
  }

  void shape(const Entity& e, const Polyline& pl, const Inherited& in, int) {
    if (pl.polyfaceMesh() || pl.polygonMesh()) {
      if (pen(e, in, in.toWorld)) paintMesh(out_, pl, toPaper(in.toWorld));
      return;
    }
    std::vector<Vertex> v;
    bool flat = !(pl.flags & (8 | 16 | 64));
    for (const auto& x : pl.vertices) {
      if (x.flags & 16) continue;  // spline frame control points are not drawn
      double sw = flat ? x.startWidth : 0, ew = flat ? x.endWidth : 0;
      v.push_back({x.point, sw, ew, flat ? x.bulge : 0});
    }
    polyline(e, v, pl.closed(), in);
  }

  void shape(const Entity& e, const Spline& s, const Inherited& in, int) {
    std::vector<Vec3> pts = splinePolyline(s);
    if (pts.size() < 2 || !pen(e, in, in.toWorld)) return;
    Affine m = toPaper(in.toWorld);
    PaperPath& path = newPath();
    path.moveTo(m.apply(pts[0]));
    for (size_t i = 1; i < pts.size(); ++i) path.lineTo(m.apply(pts[i]));
    if (s.flags & 1) path.close();
    out_.strokePath(path);
  }

  // ---- texts ----------------------------------------------------------------------------

  // Glyphs in glyph space (text heights, y up) mapped by `glyphMap` into the entity's space.
  void glyphs(std::span<const PlacedGlyph> placed, const Affine& glyphMap, const Affine& toWorld) {
    out_.drawGlyphs({glyphMap.then(toWorld).then(s_.toPaper), placed});
  }

  void text(const Entity& e, const TextData& t, const Text& shown, const Inherited& in) {
    if (shown.empty() || t.height <= 0) return;
    GlyphRun run = layoutGlyphs(textFontOf(d_, t.style), shown);
    if (run.glyphs.empty() || !pen(e, in, in.toWorld)) return;
    glyphs(run.glyphs, textGlyphMap(t, run.advance, run.descent), in.toWorld);
  }

  void shape(const Entity& e, const SingleText& t, const Inherited& in, int) {
    text(e, t, plainSingleLine(fromUtf8(t.text)), in);
  }
  void shape(const Entity& e, const Attrib& a, const Inherited& in, int) {
    if (!a.invisible()) text(e, a, plainSingleLine(fromUtf8(a.text)), in);
  }
  // Attribute definitions show through their references' attributes; only constant ones draw.
  void shape(const Entity& e, const AttDef& a, const Inherited& in, int depth) {
    if (depth > 0 && (a.flags & 2) && !a.invisible())
      text(e, a, plainSingleLine(fromUtf8(a.text)), in);
  }

  void shape(const Entity& e, const MText& t, const Inherited& in, int) { mtext(e, t, in); }

  // A multi-line text with the entity's pen: also the content of entities that carry one.
  void mtext(const Entity& e, const MText& t, const Inherited& in) {
    const TextStyle* style = findTextStyle(d_, t.style);
    MTextLayout laid =
        layoutMText(t, textFontOf(d_, t.style), style ? style->widthFactor : 1, fontTextMeasurer());
    if ((laid.runs.empty() && laid.bars.empty()) || !pen(e, in, in.toWorld)) return;
    Affine toWorld = laid.toModel.then(in.toWorld);
    for (const MTextGlyphs& run : laid.runs) glyphs(run.glyphs, run.toPlane, toWorld);
    if (laid.bars.empty()) return;
    Affine m = toPaper(toWorld);
    PaperPath& path = newPath();
    for (const MTextBar& bar : laid.bars) {
      path.moveTo(m.apply(bar.from));
      path.lineTo(m.apply(bar.to));
    }
    out_.strokePath(path);
  }

  // ---- blocks ---------------------------------------------------------------------------

  void blockContents(const Entity& ref, const Block& block, const Affine& toParent,
                     const Inherited& in, int depth) {
    if (depth >= kMaxNesting) return;
    const Layer* layer = pens_.layerOf(ref, in);
    if (!PenResolver::plotted(ref, layer)) return;
    Inherited inner = pens_.inside(ref, layer, in, toParent.then(in.toWorld));
    for (const auto& child : block.entities) entity(*child, inner, depth + 1);
  }

  void shape(const Entity& e, const Insert& ins, const Inherited& in, int depth) {
    if (BlockPtr block = findBlock(d_, ins.name)) {
      double r = ins.rotation * std::numbers::pi / 180;
      int cols = std::clamp(ins.columns, 1, 10000), rows = std::clamp(ins.rows, 1, 10000);
      for (int c = 0; c < cols; ++c) {
        for (int rw = 0; rw < rows; ++rw) {
          Affine m = Affine::translate({-block->base.x, -block->base.y, -block->base.z})
                         .then(Affine::scale(ins.xScale, ins.yScale, ins.zScale))
                         .then(Affine::translate({c * ins.columnSpacing, rw * ins.rowSpacing, 0}))
                         .then(Affine::rotate(r))
                         .then(Affine::translate(ins.insert));
          blockContents(e, *block, m, in, depth);
        }
      }
    }
    // Attributes live in the reference's own space, not the block's.
    for (const auto& a : ins.attributes) entity(*a, in, depth + 1);
  }

  void shape(const Entity& e, const Dimension& dim, const Inherited& in, int depth) {
    if (BlockPtr block = findBlock(d_, dim.blockName))
      blockContents(e, *block, Affine{}, in, depth);
  }

  // ---- areas ----------------------------------------------------------------------------

  void shape(const Entity& e, const Solid& s, const Inherited& in, int) {
    if (!pen(e, in, in.toWorld)) return;
    Affine m = toPaper(in.toWorld);
    PaperPath& path = newPath();
    path.moveTo(m.apply(s.corners[0]));
    path.lineTo(m.apply(s.corners[1]));
    path.lineTo(m.apply(s.corners[3]));
    path.lineTo(m.apply(s.corners[2]));
    path.close();
    out_.fillPath(path, solidFill(Fill::Style::SolidOutlined));
  }

  void shape(const Entity& e, const Hatch& h, const Inherited& in, int) {
    const Layer* layer = pens_.layerOf(e, in);
    if (h.paths.empty() || !PenResolver::plotted(e, layer)) return;
    fillRule_ = FillRule::EvenOdd;
    paintHatch(out_, h, toPaper(in.toWorld), pens_.pen(e, layer, in, in.toWorld), s_.styles);
  }

  void shape(const Entity& e, const Point& p, const Inherited& in, int) {
    if (!pen(e, in, in.toWorld)) return;
    PaperPath& path = newPath();
    path.newSubPath();
    path.arcTo({Affine{}, toPaper(in.toWorld).apply(p.position), kThinnestLineMm, 0, kTwoPi});
    out_.fillPath(path, solidFill());
  }

  void shape(const Entity&, const Unknown&, const Inherited&, int) {}

  // ---- masks, multilines, construction lines, 3D faces (render_constructions.h) ----------

  void shape(const Entity& e, const Wipeout& w, const Inherited& in, int) {
    const Layer* layer = pens_.layerOf(e, in);
    if (!PenResolver::plotted(e, layer)) return;
    paintWipeout(out_, d_, w, toPaper(in.toWorld), pens_.pen(e, layer, in, in.toWorld));
  }
  void shape(const Entity& e, const MLine& m, const Inherited& in, int) {
    if (pen(e, in, in.toWorld)) paintMLine(out_, d_, m, toPaper(in.toWorld));
  }
  void shape(const Entity& e, const ConstructionLine& c, const Inherited& in, int) {
    if (pen(e, in, in.toWorld)) paintConstructionLine(out_, c, toPaper(in.toWorld), s_.clipOnPaper);
  }
  void shape(const Entity& e, const Face3d& f, const Inherited& in, int) {
    if (pen(e, in, in.toWorld)) paintFace(out_, f, toPaper(in.toWorld));
  }

  // ---- annotations: drawn as a dimension is, through the block they make ----
  template <class A>
  void annotation(const Entity& e, const A& a, const Inherited& in, int depth) {
    Block parts = annotationBlock(d_, a, fontTextMeasurer());
    blockContents(e, parts, Affine{}, in, depth);
  }
  void shape(const Entity& e, const Leader& l, const Inherited& in, int depth) {
    annotation(e, l, in, depth);
  }
  void shape(const Entity& e, const MultiLeader& l, const Inherited& in, int depth) {
    annotation(e, l, in, depth);
  }
  void shape(const Entity& e, const Table& t, const Inherited& in, int depth) {
    annotation(e, t, in, depth);
  }
  void shape(const Entity& e, const Tolerance& t, const Inherited& in, int depth) {
    annotation(e, t, in, depth);
  }
  void shape(const Entity& e, const ArcDimension& a, const Inherited& in, int depth) {
    shape(e, static_cast<const Dimension&>(a), in, depth);
  }
  void shape(const Entity& e, const LargeRadialDimension& a, const Inherited& in, int depth) {
    shape(e, static_cast<const Dimension&>(a), in, depth);
  }

  RenderBackend& out_;
  const Drawing& d_;
  const RenderSettings& s_;
  PenResolver pens_;
  PaperPath path_;
  FillRule fillRule_ = FillRule::NonZero;
  const Entity* top_ = nullptr;
  std::vector<SkippedEntity> skipped_;
};

}  // namespace

std::vector<SkippedEntity> renderEntities(RenderBackend& backend, const Drawing& drawing,
                                          const std::vector<const Entity*>& entities,
                                          const RenderSettings& settings) {
  backend.beginPlot(settings.clipOnPaper);
  Frontend frontend(backend, drawing, settings);
  for (const Entity* e : entities) frontend.top(*e);
  backend.endPlot();
  return frontend.skipped();
}

}  // namespace vel::host
