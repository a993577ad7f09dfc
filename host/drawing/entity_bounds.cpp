/*
 * Computes the bounding box of one entity of the drawing, in the coordinates of the space that
 * holds it. Boxer visits the entity's data kind and feeds points, elliptic arcs and bulge segments
 * into a BoxBuilder, which applies its current map to everything it receives. Inserts, dimensions
 * and annotations recurse into block contents under a composed map that is restored afterwards.
 * Text is measured through the TextMeasurer so that only its ink counts. entityBounds returns
 * nothing when no kind added anything.
 */
#include "host/drawing/entity_bounds.h"

#include <algorithm>
#include <cmath>

#include "host/drawing/annotation_parts.h"
#include "host/drawing/construction_shapes.h"
#include "host/drawing/mtext_layout.h"
#include "host/drawing/text_content.h"
#include "host/drawing/text_placement.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

constexpr int kMaxNesting = 32;  // blocks that (wrongly) contain themselves stop here

class Boxer {
 public:
  Boxer(const Drawing& d, TextMeasurer& m, BoxBuilder& b) : d_(d), m_(m), b_(b) {}

  // Dispatches to the shape overload for the entity's data kind; depth counts the block levels
  // entered so far.
  void entity(const Entity& e, int depth) {
    std::visit([&](const auto& data) { shape(data, depth); }, e.data);
  }

 private:
  void shape(const Line& l, int) {
    b_.point(l.start);
    b_.point(l.end);
  }
  void shape(const Circle& c, int) {
    b_.ellipticArc(c.center, {c.radius, 0, 0}, {0, c.radius, 0}, 0, 2 * std::numbers::pi);
  }
  // The end angle is raised by full turns until it exceeds the start, so the sweep always runs
  // counter-clockwise: start 350, end 10 gives end 370 degrees, a 20-degree arc across 0.
  void shape(const Arc& a, int) {
    double s = degToRad(a.startAngle), e = degToRad(a.endAngle);
    while (e <= s) e += 2 * std::numbers::pi;
    b_.ellipticArc(a.center, {a.radius, 0, 0}, {0, a.radius, 0}, s, e);
  }
  void shape(const Ellipse& el, int) {
    Vec3 u = el.majorAxis;
    // The minor axis is the major axis turned 90 degrees in XY and scaled by the ratio: major
    // (2,0,0) with ratio 0.5 gives (0,1,0); z is dropped.
    Vec3 v{-u.y * el.ratio, u.x * el.ratio, 0};
    double s = el.startParam, e = el.endParam;
    while (e <= s) e += 2 * std::numbers::pi;
    b_.ellipticArc(el.center, u, v, s, e);
  }
  // Adds the corners of a square of side `width` around p, so that a wide segment's edges are
  // covered; a width of 0 or less adds nothing.
  void widths(const Vec3& p, double width) {
    double h = width / 2;
    if (h <= 0) return;
    for (double sx : {-h, h})
      for (double sy : {-h, h}) b_.point({p.x + sx, p.y + sy, p.z});
  }
  void shape(const LwPolyline& pl, int) {
    const auto& v = pl.vertices;
    auto at = [&](size_t i) { return Vec3{v[i].x, v[i].y, pl.elevation}; };
    for (size_t i = 0; i < v.size(); ++i) {
      b_.point(at(i));
      // A constant width overrides the per-vertex widths; otherwise the larger of the two is used.
      double w = pl.constantWidth.value_or(std::max(v[i].startWidth, v[i].endWidth));
      widths(at(i), w);
      // Segment i runs from vertex i to i+1 with vertex i's bulge; a closed polyline adds a last
      // segment back to vertex 0, and a single vertex adds only its point.
      if (i + 1 < v.size())
        b_.bulgeSegment(at(i), at(i + 1), v[i].bulge);
      else if (pl.closed && v.size() > 1)
        b_.bulgeSegment(at(i), at(0), v[i].bulge);
    }
  }
  void shape(const Polyline& pl, int) {
    const auto& v = pl.vertices;
    // Only 2D polylines (not 3D, mesh or polyface) have widths and bulges; the other kinds add
    // just their vertex points.
    bool flat = !(pl.flags & (8 | 16 | 64));
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i].faceRecord()) continue;  // a polyface's face records hold indices, not points
      b_.point(v[i].point);
      if (!flat) continue;
      widths(v[i].point, std::max({v[i].startWidth, v[i].endWidth}));
      if (i + 1 < v.size())
        b_.bulgeSegment(v[i].point, v[i + 1].point, v[i].bulge);
      else if (pl.closed() && v.size() > 1)
        b_.bulgeSegment(v[i].point, v[0].point, v[i].bulge);
    }
  }
  // A B-spline lies within the hull of its control points; the fit points are added as well.
  void shape(const Spline& s, int) {
    for (const auto& p : s.controlPoints) b_.point(p);
    for (const auto& p : s.fitPoints) b_.point(p);
  }

  // The ink box is measured in glyph coordinates, and its four corners are mapped by textGlyphMap
  // into the entity's space; empty text, or text with no ink, adds nothing.
  void text(const TextData& t, const Text& shown) {
    if (shown.empty()) return;
    TextInk ink = m_.measure(textFontOf(d_, t.style), shown);
    if (!ink.hasInk) return;
    Affine place = textGlyphMap(t, ink.advance, ink.descent);
    for (double x : {ink.minX, ink.maxX})
      for (double y : {ink.minY, ink.maxY}) b_.point(place.apply({x, y, 0}));
  }

  void shape(const SingleText& t, int) { text(t, plainSingleLine(fromUtf8(t.text))); }
  void shape(const Attrib& a, int) {
    if (!a.invisible()) text(a, plainSingleLine(fromUtf8(a.text)));
  }
  // An attribute definition is boxed by its tag, not by its default value.
  void shape(const AttDef& a, int) { text(a, fromUtf8(a.tag)); }

  void shape(const MText& t, int) {
    const TextStyle* style = findTextStyle(d_, t.style);
    // The style's width factor is used, or 1 when the style is not found.
    MTextLayout laid = layoutMText(t, textFontOf(d_, t.style), style ? style->widthFactor : 1, m_);
    if (!laid.box.valid()) return;
    for (double x : {laid.box.min.x, laid.box.max.x})
      for (double y : {laid.box.min.y, laid.box.max.y}) b_.point(laid.toModel.apply({x, y, 0}));
  }

  // The block's map is applied before the builder's current one, so nested inserts stack.
  // Invisible entities and attribute definitions are skipped.
  void blockContents(const Block& block, const Affine& toParent, int depth) {
    if (depth >= kMaxNesting) return;
    Affine saved = b_.map();
    b_.setMap(toParent.then(saved));
    for (const auto& e : block.entities) {
      if (e->invisible || std::holds_alternative<AttDef>(e->data)) continue;
      entity(*e, depth + 1);
    }
    b_.setMap(saved);
  }

  void shape(const Insert& ins, int depth) {
    if (BlockPtr block = findBlock(d_, ins.name)) {
      double r = degToRad(ins.rotation);
      // Only the corner cells of the array are visited, because the inner cells are translations
      // between them and lie inside the same box; counts below 1 are treated as 1.
      int cols = std::max(ins.columns, 1), rows = std::max(ins.rows, 1);
      for (int c : {0, cols - 1}) {
        for (int rw : {0, rows - 1}) {
          // The block base moves to the origin, then scaling, the cell offset, rotation and the
          // insertion point follow: base (1,0), scale 2, insert (10,0) take (2,0) to (12,0).
          Affine m = Affine::translate({-block->base.x, -block->base.y, -block->base.z})
                         .then(Affine::scale(ins.xScale, ins.yScale, ins.zScale))
                         .then(Affine::translate({c * ins.columnSpacing, rw * ins.rowSpacing, 0}))
                         .then(Affine::rotate(r))
                         .then(Affine::translate(ins.insert));
          blockContents(*block, m, depth);
        }
      }
    }
    // Attributes are already in the insert's own coordinates, so they are boxed without the block
    // map.
    for (const auto& a : ins.attributes) {
      if (!a->invisible) entity(*a, depth + 1);
    }
  }

  void shape(const Solid& s, int) {
    for (const auto& p : s.corners) b_.point(p);
  }
  void shape(const Hatch& h, int) {
    for (const auto& path : h.paths) {
      if (path.isPolyline()) {
        const auto& v = path.vertices;
        for (size_t i = 0; i < v.size(); ++i) {
          Vec3 p{v[i].x, v[i].y, h.elevation};
          b_.point(p);
          // The last vertex wraps to 0, so the closing segment is added only for a closed path; a
          // single vertex gives next == i and adds no segment.
          size_t next = i + 1 < v.size() ? i + 1 : 0;
          if (next != i && (next != 0 || path.closed))
            b_.bulgeSegment(p, {v[next].x, v[next].y, h.elevation}, v[i].bulge);
        }
        continue;
      }
      for (const auto& e : path.edges) edge(e);
    }
  }
  void edge(const HatchEdge& e) {
    double s = e.startAngle, en = e.endAngle;
    // A clockwise edge is turned into the equivalent counter-clockwise sweep: 30 to 90 clockwise
    // becomes -90 to -30.
    if (!e.counterClockwise) std::tie(s, en) = std::pair(-en, -s);
    double t0 = degToRad(s), t1 = degToRad(en);
    while (t1 <= t0) t1 += 2 * std::numbers::pi;
    switch (e.kind) {
      case HatchEdge::Kind::Line:
        b_.point(e.start);
        b_.point(e.end);
        break;
      case HatchEdge::Kind::Arc:
        b_.ellipticArc(e.center, {e.radius, 0, 0}, {0, e.radius, 0}, t0, t1);
        break;
      case HatchEdge::Kind::Ellipse:
        b_.ellipticArc(e.center, e.majorAxis,
                       {-e.majorAxis.y * e.ratio, e.majorAxis.x * e.ratio, 0}, t0, t1);
        break;
      case HatchEdge::Kind::Spline:
        for (const auto& p : e.controlPoints) b_.point(p);
        break;
    }
  }
  void shape(const Point& p, int) { b_.point(p.position); }
  // The dimension's block is boxed without a transform; if the block is missing, the definition
  // and text points are used instead.
  void shape(const Dimension& dim, int depth) {
    if (BlockPtr block = findBlock(d_, dim.blockName)) {
      blockContents(*block, Affine{}, depth);
    } else {
      b_.point(dim.definitionPoint);
      b_.point(dim.textMidpoint);
    }
  }
  void shape(const Unknown&, int) {}

  void shape(const Wipeout& w, int) {
    for (const auto& p : wipeoutOutline(w)) b_.point(p);
  }
  void shape(const MLine& m, int) {
    MLineShape shape = mlineShape(d_, m);
    for (const auto& element : shape.elements)
      for (const auto& p : element) b_.point(p);
    // A round cap adds a half circle (bulge 1) between the top and bottom elements' ends.
    if (shape.elements.empty() || shape.elements[0].size() < 2) return;
    const auto &top = shape.elements[shape.top], &bottom = shape.elements[shape.bottom];
    if (shape.startRound) b_.bulgeSegment(top.front(), bottom.front(), 1);
    if (shape.endRound) b_.bulgeSegment(bottom.back(), top.back(), 1);
  }
  // Infinite: along every axis the line runs in, the box reaches kConstructionReach, as the
  // host's does.
  void shape(const ConstructionLine& c, int) {
    // An axis the direction does not move along stays at the base; any other axis goes to plus or
    // minus kConstructionReach. For example, base (5,3,0) with direction (1,0,0) gives
    // (±reach,3,0), and a ray adds only the forward point.
    auto reach = [&](double base, double step, double sign) {
      return step == 0 ? base : std::copysign(kConstructionReach, sign * step);
    };
    b_.point(c.base);
    for (double sign : {1.0, -1.0}) {
      if (sign < 0 && c.ray) break;
      b_.point({reach(c.base.x, c.direction.x, sign), reach(c.base.y, c.direction.y, sign),
                reach(c.base.z, c.direction.z, sign)});
    }
  }
  void shape(const Face3d& f, int) {
    for (const auto& p : f.corners) b_.point(p);
  }
  // ---- annotations: boxed by the block they are drawn as ----
  template <class A>
  void annotation(const A& a, int depth) {
    // The annotation is built into a temporary block and boxed like block contents, without a
    // transform.
    Block parts = annotationBlock(d_, a, m_);
    blockContents(parts, Affine{}, depth);
  }
  void shape(const Leader& l, int depth) { annotation(l, depth); }
  void shape(const MultiLeader& l, int depth) { annotation(l, depth); }
  void shape(const Table& t, int depth) { annotation(t, depth); }
  void shape(const Tolerance& t, int depth) { annotation(t, depth); }
  void shape(const ArcDimension& a, int depth) { shape(static_cast<const Dimension&>(a), depth); }
  void shape(const LargeRadialDimension& a, int depth) {
    shape(static_cast<const Dimension&>(a), depth);
  }

  const Drawing& d_;
  TextMeasurer& m_;
  BoxBuilder& b_;
};

}  // namespace

bool isConstructionLine(const Entity& entity) {
  return std::holds_alternative<ConstructionLine>(entity.data);
}

// Boxing starts at depth 0; when the builder received nothing (an Unknown entity, for example),
// the result is nullopt.
std::optional<Box3> entityBounds(const Drawing& drawing, const Entity& entity,
                                 TextMeasurer& measurer) {
  BoxBuilder builder;
  Boxer(drawing, measurer, builder).entity(entity, 0);
  if (!builder.box().valid()) return std::nullopt;
  return builder.box();
}

}  // namespace vel::host
