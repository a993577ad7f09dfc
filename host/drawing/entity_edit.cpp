/*
 * Applies a Similarity to one entity in place by visiting its variant with Transformer: points go
 * through s.apply, lengths are multiplied by the factor, and angles are left alone.
 * transformEntity marks the entity modified only when the visitor returns true, so an Unknown
 * entity, or a Tolerance asked to scale, comes back false with nothing changed. Block references
 * recurse into their attributes, while dimensions and tables recurse into the entities of their
 * own block, found with findBlock, skipping layout blocks.
 */
#include "host/drawing/entity_edit.h"

namespace vel::host {
namespace {

// Holds the drawing so that nested blocks can be looked up, and the similarity by reference; each
// operator() returns whether that entity kind was handled.
struct Transformer {
  Drawing& d;
  const Similarity& s;
  double k() const { return s.factor; }
  void p(Vec3& v) { v = s.apply(v); }
  // Moves a 2D vertex lying at elevation z; only x and y are written back, because the shared
  // elevation is mapped once, by elevation().
  void v2(double& x, double& y, double z = 0) {
    Vec3 r = s.apply({x, y, z});
    x = r.x;
    y = r.y;
  }
  // The new height of a plane at height z: with base.z 0, factor 2 and shift.z 1, a z of 3 becomes
  // 7.
  double elevation(double z) { return s.apply({0, 0, z}).z; }

  bool operator()(Line& l) { return p(l.start), p(l.end), true; }
  bool operator()(Circle& c) { return p(c.center), c.radius *= k(), true; }
  bool operator()(Arc& a) { return p(a.center), a.radius *= k(), true; }
  bool operator()(Ellipse& e) {
    p(e.center);
    // The major axis is a vector from the centre, so it is only scaled, never offset by base or
    // shift.
    e.majorAxis = {e.majorAxis.x * k(), e.majorAxis.y * k(), e.majorAxis.z * k()};
    return true;
  }
  bool operator()(LwPolyline& pl) {
    for (auto& v : pl.vertices) {
      v2(v.x, v.y, pl.elevation);
      v.startWidth *= k();
      v.endWidth *= k();
    }
    if (pl.constantWidth) *pl.constantWidth *= k();
    // Updated after the loop because every vertex above was mapped at the old elevation.
    pl.elevation = elevation(pl.elevation);
    return true;
  }
  bool operator()(Polyline& pl) {
    for (auto& v : pl.vertices) {
      if (v.faceRecord()) continue;  // indices only; its point means nothing
      p(v.point);
      v.startWidth *= k();
      v.endWidth *= k();
      // Each moved vertex is flagged as well as the entity itself.
      v.modified = true;
    }
    pl.defaultStartWidth *= k();
    pl.defaultEndWidth *= k();
    return true;
  }
  bool operator()(Spline& sp) {
    for (auto& c : sp.controlPoints) p(c);
    for (auto& f : sp.fitPoints) p(f);
    return true;
  }
  bool text(TextData& t) {
    p(t.insert);
    if (t.alignment) p(*t.alignment);
    t.height *= k();
    return true;
  }
  bool operator()(SingleText& t) { return text(t); }
  bool operator()(Attrib& t) { return text(t); }
  bool operator()(AttDef& t) { return text(t); }
  bool operator()(MText& t) {
    p(t.insert);
    t.height *= k();
    t.width *= k();
    return true;
  }
  bool operator()(Insert& ins) {
    p(ins.insert);
    ins.xScale *= k();
    ins.yScale *= k();
    ins.zScale *= k();
    ins.columnSpacing *= k();
    ins.rowSpacing *= k();
    // Attributes are separate entities and take the same similarity as the reference, recursively.
    for (auto& a : ins.attributes) transformEntity(d, *a, s);
    return true;
  }
  bool operator()(Solid& so) {
    for (auto& c : so.corners) p(c);
    return true;
  }
  bool operator()(Hatch& h) {
    for (auto& path : h.paths) {
      for (auto& v : path.vertices) v2(v.x, v.y, h.elevation);
      for (auto& e : path.edges) {
        // Every edge field is mapped whatever the edge's kind, so unused fields change too.
        p(e.start);
        p(e.end);
        p(e.center);
        e.radius *= k();
        e.majorAxis = {e.majorAxis.x * k(), e.majorAxis.y * k(), e.majorAxis.z * k()};
        for (auto& c : e.controlPoints) p(c);
      }
    }
    // The pattern goes along: its lines keep their phase against the boundary.
    for (auto& l : h.patternLines) {
      v2(l.base.x, l.base.y, h.elevation);
      // The offset between pattern lines is a vector: it scales, ignores base and shift, and keeps
      // z at 0.
      l.offset = {l.offset.x * k(), l.offset.y * k(), 0};
      for (double& dash : l.dashes) dash *= k();
    }
    if (!h.solidFill) h.patternScale *= k();  // a solid fill's file has no 41 to carry it
    h.elevation = elevation(h.elevation);
    return true;
  }
  bool operator()(Point& pt) { return p(pt.position), true; }
  bool operator()(Dimension& dim) {
    p(dim.definitionPoint);
    p(dim.textMidpoint);
    // The *D block belongs to this dimension alone: its graphics go along.
    if (BlockPtr block = findBlock(d, dim.blockName); block && !block->isLayout) {
      for (auto& e : block->entities) transformEntity(d, *e, s);
    }
    return true;
  }
  bool operator()(Unknown&) { return false; }
  // Same as vector(): a pure scale of a direction, with no base or shift.
  Vec3 scaled(const Vec3& v) const { return {v.x * k(), v.y * k(), v.z * k()}; }
  // The boundary is in pixels: the pixel vectors carry the scale.
  bool operator()(Wipeout& w) {
    p(w.insert);
    w.u = scaled(w.u);
    w.v = scaled(w.v);
    return true;
  }
  // Element and fill parameters are lengths along the miters.
  bool operator()(MLine& m) {
    p(m.start);
    m.scale *= k();
    for (auto& v : m.vertices) {
      p(v.point);
      // Both element and fill parameter runs of each vertex scale alike.
      for (auto* runs : {&v.elementParams, &v.fillParams})
        for (auto& params : *runs)
          for (double& x : params) x *= k();
    }
    return true;
  }
  bool operator()(ConstructionLine& c) { return p(c.base), true; }
  bool operator()(Face3d& f) {
    for (auto& c : f.corners) p(c);
    return true;
  }

  // ---- annotations ----
  Vec3 vector(const Vec3& v) const { return {v.x * k(), v.y * k(), v.z * k()}; }
  // The anonymous block that draws the entity alone: its graphics go along.
  void ownBlock(const std::string& name, const Similarity& by) {
    // Takes its own similarity, so a caller can move the block's contents differently from the
    // entity.
    if (BlockPtr block = findBlock(d, name); block && !block->isLayout)
      for (auto& e : block->entities) transformEntity(d, *e, by);
  }
  bool operator()(Leader& l) {
    for (auto& v : l.vertices) p(v);
    if (l.annotationHeight) *l.annotationHeight *= k();
    if (l.annotationWidth) *l.annotationWidth *= k();
    if (l.blockOffset) l.blockOffset = vector(*l.blockOffset);
    if (l.annotationOffset) l.annotationOffset = vector(*l.annotationOffset);
    return true;
  }
  bool operator()(MultiLeader& m) {
    m.scale *= k();
    p(m.contentBase);
    m.textHeight *= k();
    m.arrowSize *= k();
    m.landingGap *= k();
    p(m.textLocation);
    m.textWidth *= k();
    m.textDefinedHeight *= k();
    m.columnWidth *= k();
    m.columnGutter *= k();
    for (auto& size : m.columnSizes) size *= k();
    p(m.blockLocation);
    m.blockScale = vector(m.blockScale);
    // Rows of a transform of column vectors: the linear part scales, the translation is a point.
    if (m.blockMatrix.size() == 16) {
      auto& t = m.blockMatrix;
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) t[row * 4 + col] *= k();
      // The translation column is mapped as a point: with base 0, factor 2 and shift (5, 0, 0), a
      // translation of (1, 2, 3) becomes (7, 4, 6).
      Vec3 shift = s.apply({t[3], t[7], t[11]});
      t[3] = shift.x, t[7] = shift.y, t[11] = shift.z;
    }
    p(m.planeOrigin);
    for (auto& branch : m.leaders) {
      p(branch.landing);
      branch.doglegLength *= k();
      for (auto& b : branch.breaks) p(b);
      for (auto& line : branch.lines) {
        for (auto& v : line.vertices) p(v);
        for (auto& b : line.breaks) p(b);
      }
    }
    m.doglegLength *= k();
    m.entityArrowSize *= k();
    // The entity block scale is touched only when the leader carries a block.
    if (m.hasBlock) m.entityBlockScale = vector(m.entityBlockScale);
    m.entityScale *= k();
    return true;
  }
  // The table's block is in the table's own coordinates, placed at its insertion point.
  bool operator()(Table& t) {
    p(t.insert);
    // A pure scale about the origin with no shift: the block's contents stay relative to the table
    // while t.insert carries the move.
    ownBlock(t.blockName, Similarity{{}, k(), {}});
    return true;
  }
  // A frame's size comes from its dimension style, which a scale would have to override: only
  // moves are supported.
  bool operator()(Tolerance& t) {
    // Returning before any change leaves the entity untouched, so transformEntity does not mark it
    // modified.
    if (k() != 1) return false;
    p(t.insert);
    return true;
  }
  bool operator()(ArcDimension& a) {
    (*this)(static_cast<Dimension&>(a));
    // After the shared dimension fields and block, the points only this kind has move as well.
    for (Vec3* v : {&a.extensionLine1, &a.extensionLine2, &a.arcCenter, &a.leader1, &a.leader2})
      p(*v);
    return true;
  }
  bool operator()(LargeRadialDimension& a) {
    (*this)(static_cast<Dimension&>(a));
    for (Vec3* v : {&a.chordPoint, &a.overrideCenter, &a.jogPoint}) p(*v);
    return true;
  }
};

}  // namespace

bool transformEntity(Drawing& drawing, Entity& entity, const Similarity& s) {
  // A fresh visitor per call; it keeps no state beyond the drawing and the similarity.
  bool done = std::visit(Transformer{drawing, s}, entity.data);
  if (done) entity.modified = true;
  return done;
}

}  // namespace vel::host
