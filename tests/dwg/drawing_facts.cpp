/*
 * Flattens a host::Drawing into a map from handle to Facts so that two drawings can be compared
 * record by record. factsOf fills the entries for layers, text styles, linetypes, blocks and
 * layouts directly. It passes each block's entities to entity(), which writes the properties every
 * entity shares and then lets Collector append the texts and reals of the entity's own kind in a
 * fixed order. differences then reports where two Facts disagree in kind, texts or reals.
 */
#include "drawing_facts.h"

#include <cmath>
#include <sstream>
#include <variant>

namespace vel::dwg::testing {
namespace {

using namespace vel::host;

// Appends to the referenced Facts. Its call operators act as the visitor for std::visit, one
// overload per entity kind. The catch-all template gives every other kind nothing beyond the
// shared fields.
struct Collector {
  Facts& f;
  void text(const std::string& s) { f.texts.push_back(s); }
  void real(double x) { f.reals.push_back(x); }
  void point(const Vec3& p) {
    real(p.x);
    real(p.y);
    real(p.z);
  }
  void textData(const TextData& t) {
    text(t.text);
    point(t.insert);
    // The alignment point is written only when either alignment is non-zero, so such text has
    // three more reals. A missing alignment counts as the origin: halign 1 with no alignment gives
    // 0, 0, 0.
    if (t.halign != 0 || t.valign != 0) point(t.alignment.value_or(Vec3{}));
    real(t.height);
    real(t.widthFactor);
    real(t.rotation);
    real(t.oblique);
    text(t.style);
    real(t.generation);
    real(t.halign);
    real(t.valign);
  }

  void operator()(const Line& x) {
    point(x.start);
    point(x.end);
  }
  void operator()(const Circle& x) {
    point(x.center);
    real(x.radius);
  }
  void operator()(const Arc& x) {
    point(x.center);
    real(x.radius);
    real(x.startAngle);
    real(x.endAngle);
  }
  void operator()(const Point& x) { point(x.position); }
  void operator()(const LwPolyline& x) {
    // The bool becomes 1.0 or 0.0. An absent constant width counts as 0, so "absent" and "zero"
    // compare equal.
    real(x.closed);
    real(x.constantWidth.value_or(0));
    real(x.elevation);
    for (const auto& v : x.vertices) {
      real(v.x);
      real(v.y);
      real(v.startWidth);
      real(v.endWidth);
      real(v.bulge);
    }
  }
  void operator()(const Polyline& x) {
    real(x.flags);
    real(x.defaultStartWidth);
    real(x.defaultEndWidth);
    for (const auto& v : x.vertices) {
      point(v.point);
      real(v.startWidth);
      real(v.endWidth);
      real(v.bulge);
      real(v.flags);
    }
  }
  void operator()(const SingleText& x) { textData(x); }
  void operator()(const Attrib& x) {
    textData(x);
    text(x.tag);
    real(x.flags);
  }
  void operator()(const AttDef& x) {
    (*this)(static_cast<const Attrib&>(x));
    text(x.prompt);
  }
  void operator()(const Insert& x) {
    text(x.name);
    point(x.insert);
    real(x.xScale);
    real(x.yScale);
    real(x.zScale);
    real(x.rotation);
    real(x.columns);
    real(x.rows);
    real(x.columnSpacing);
    real(x.rowSpacing);
    // Only the attribute count goes in here. Each attribute gets its own entry through entity().
    real(static_cast<double>(x.attributes.size()));
  }
  template <class T>
  void operator()(const T&) {}
};

// out[e.handle] creates the entry or reuses an existing one. A second entity with the same handle
// appends to the lists already there and overwrites the kind.
void entity(std::map<std::uint64_t, Facts>& out, const Entity& e, const std::string& block) {
  Facts& f = out[e.handle];
  f.kind = std::string(e.type.view());
  Collector c{f};
  // The owning block's name is the first text. An entity moved to another block therefore differs
  // even when its own data match.
  c.text(block);
  c.text(std::string(e.layer.view()));
  c.text(std::string(e.linetype.view()));
  c.real(e.color.aci);
  c.real(e.color.rgb.value_or(0));
  c.real(e.lineweight);
  c.real(e.linetypeScale);
  c.real(e.invisible);
  std::visit(c, e.data);
  // Attributes are recorded under the same block name as the insert that holds them.
  if (const auto* insert = std::get_if<Insert>(&e.data))
    for (const auto& a : insert->attributes) entity(out, *a, block);
}

}  // namespace

std::map<std::uint64_t, Facts> factsOf(const host::Drawing& d) {
  std::map<std::uint64_t, Facts> out;
  for (const auto& l : d.layers) {
    Facts& f = out[l.handle];
    f.kind = "LAYER";
    // Layer entries are assigned rather than appended, so a repeated handle replaces the earlier
    // facts.
    f.texts = {l.name, l.linetype};
    f.reals = {double(l.color.aci),  double(l.color.rgb.value_or(0)),
               double(l.lineweight), double(l.on),
               double(l.frozen),     double(l.plot)};
  }
  for (const auto& s : d.textStyles) {
    Facts& f = out[s.handle];
    f.kind = "STYLE";
    f.texts = {s.name, s.fontFile, s.bigFontFile};
    f.reals = {s.fixedHeight, s.widthFactor, s.oblique, double(s.flags)};
  }
  for (const auto& t : d.linetypes) {
    Facts& f = out[t.handle];
    f.kind = "LTYPE";
    f.texts = {t.name, t.description};
    // The dash pattern is copied as is, so two linetypes with different element counts differ in
    // value count.
    f.reals = t.pattern;
  }
  for (const auto& b : d.blocks) {
    Facts& f = out[b->handle];
    f.kind = "BLOCK";
    f.texts = {b->name, b->xrefPath};
    // Which entities a block holds is checked on each entity (its block is one of its facts).
    f.reals = {b->base.x, b->base.y, b->base.z, double(b->flags & ~2)};
    for (const auto& e : b->entities) entity(out, *e, b->name);
  }
  for (const auto& l : d.layouts) {
    Facts& f = out[l.handle];
    f.kind = "LAYOUT";
    f.texts = {l.name, l.blockName, l.plot.configName, l.plot.canonicalMedia, l.plot.styleSheet};
    f.reals = {
        double(l.tabOrder),         l.plot.windowLowerLeft[0],   l.plot.windowLowerLeft[1],
        l.plot.windowUpperRight[0], l.plot.windowUpperRight[1],  double(l.plot.plotType),
        double(l.plot.paperUnits),  double(l.plot.plotRotation), double(l.plot.standardScale),
        l.plot.customNumerator,     l.plot.customDenominator};
  }
  return out;
}

std::string differences(const Facts& dwg, const Facts& dxf) {
  std::ostringstream why;
  if (dwg.kind != dxf.kind) why << "kind " << dwg.kind << " vs " << dxf.kind << "; ";
  if (dwg.texts != dxf.texts) {
    why << "texts";
    for (std::size_t i = 0; i < std::max(dwg.texts.size(), dxf.texts.size()); ++i) {
      std::string a = i < dwg.texts.size() ? dwg.texts[i] : "<none>";
      std::string b = i < dxf.texts.size() ? dxf.texts[i] : "<none>";
      if (a != b) why << " [" << i << "] '" << a << "' vs '" << b << "'";
    }
    why << "; ";
  }
  // When the counts differ, values are not compared one by one, because positions after the first
  // missing value would no longer line up.
  if (dwg.reals.size() != dxf.reals.size()) {
    why << "value count " << dwg.reals.size() << " vs " << dxf.reals.size() << "; ";
  } else {
    for (std::size_t i = 0; i < dwg.reals.size(); ++i) {
      double a = dwg.reals[i], b = dxf.reals[i];
      // Tolerance is 1e-9 of the larger magnitude, or 1e-9 absolute when both are below 1. 1000
      // and 1000.0000005 pass (5e-7 ≤ 1e-6). 0 and 2e-9 fail.
      if (std::abs(a - b) > 1e-9 * std::max({1.0, std::abs(a), std::abs(b)}))
        why << "value [" << i << "] " << a << " vs " << b << "; ";
    }
  }
  // Empty only when kind, texts and every real agree.
  return why.str();
}

}  // namespace vel::dwg::testing
