#include "host/dxf/entity_reader.h"

#include <utility>

namespace vel::dxf {
namespace {

using namespace vel::host;

// Reads x, y, z of a point whose x group is `code` at tag i (y and z follow by +10 and +20).
struct PointReader {
  const RecordView& r;
  bool take(std::uint32_t i, int base, Vec3& p) const {
    int c = r.code(i);
    if (c == base)
      p.x = r.real(i);
    else if (c == base + 10)
      p.y = r.real(i);
    else if (c == base + 20)
      p.z = r.real(i);
    else
      return false;
    return true;
  }
};

void readCommon(const RecordView& r, Entity& e) {
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    switch (r.code(i)) {
      case 8:
        e.layer = r.text(i);
        break;
      case 62:
        e.color.aci = static_cast<int>(r.integer(i));
        break;
      case 420:
        e.color.rgb = static_cast<std::uint32_t>(r.integer(i) & 0xFFFFFF);
        break;
      case 6:
        e.linetype = r.text(i);
        break;
      case 370:
        e.lineweight = static_cast<int>(r.integer(i));
        break;
      case 48:
        e.linetypeScale = r.real(i);
        break;
      case 60:
        e.invisible = r.integer(i) != 0;
        break;
      default:
        break;
    }
  }
}

void readTextData(const RecordView& r, TextData& t, int valignCode) {
  PointReader pr{r};
  Vec3 align;
  bool hasAlign = false;
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    int c = r.code(i);
    if (pr.take(i, 10, t.insert)) continue;
    if (pr.take(i, 11, align)) {
      hasAlign = true;
      continue;
    }
    switch (c) {
      case 1:
        t.text = r.text(i);
        break;
      case 40:
        t.height = r.real(i);
        break;
      case 41:
        t.widthFactor = r.real(i);
        break;
      case 50:
        t.rotation = r.real(i);
        break;
      case 51:
        t.oblique = r.real(i);
        break;
      case 7:
        t.style = r.text(i);
        break;
      case 71:
        t.generation = static_cast<int>(r.integer(i));
        break;
      case 72:
        t.halign = static_cast<int>(r.integer(i));
        break;
      default:
        if (c == valignCode) t.valign = static_cast<int>(r.integer(i));
    }
  }
  if (hasAlign) t.alignment = align;
}

void readAttrib(const RecordView& r, Attrib& a) {
  readTextData(r, a, 74);
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    if (r.code(i) == 2) a.tag = r.text(i);
    if (r.code(i) == 70) a.flags = static_cast<int>(r.integer(i));
  }
}

LwPolyline readLwPolyline(const RecordView& r) {
  LwPolyline p;
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    switch (r.code(i)) {
      case 90:
        p.vertices.reserve(std::min<std::size_t>(r.count(i), r.end() - i));
        break;
      case 70:
        p.closed = r.integer(i) & 1;
        break;
      case 43:
        p.constantWidth = r.real(i);
        break;
      case 38:
        p.elevation = r.real(i);
        break;
      case 10:
        p.vertices.push_back(LwVertex{r.real(i), 0, 0, 0, 0});
        break;
      case 20:
        if (!p.vertices.empty()) p.vertices.back().y = r.real(i);
        break;
      case 40:
        if (!p.vertices.empty()) p.vertices.back().startWidth = r.real(i);
        break;
      case 41:
        if (!p.vertices.empty()) p.vertices.back().endWidth = r.real(i);
        break;
      case 42:
        if (!p.vertices.empty()) p.vertices.back().bulge = r.real(i);
        break;
      default:
        break;
    }
  }
  return p;
}

Spline readSpline(const RecordView& r) {
  Spline s;
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    switch (r.code(i)) {
      case 70:
        s.flags = static_cast<int>(r.integer(i));
        break;
      case 71:
        s.degree = static_cast<int>(r.integer(i));
        break;
      case 72:
      case 73:
      case 74:
        r.count(i);
        break;
      case 40:
        s.knots.push_back(r.real(i));
        break;
      case 41:
        s.weights.push_back(r.real(i));
        break;
      case 10:
        s.controlPoints.push_back({r.real(i), 0, 0});
        break;
      case 20:
        if (!s.controlPoints.empty()) s.controlPoints.back().y = r.real(i);
        break;
      case 30:
        if (!s.controlPoints.empty()) s.controlPoints.back().z = r.real(i);
        break;
      case 11:
        s.fitPoints.push_back({r.real(i), 0, 0});
        break;
      case 21:
        if (!s.fitPoints.empty()) s.fitPoints.back().y = r.real(i);
        break;
      case 31:
        if (!s.fitPoints.empty()) s.fitPoints.back().z = r.real(i);
        break;
      default:
        break;
    }
  }
  return s;
}

MText readMText(const RecordView& r) {
  MText m;
  PointReader pr{r};
  Vec3 dir;
  bool hasDir = false;
  std::string tail;
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    if (pr.take(i, 10, m.insert)) continue;
    if (pr.take(i, 11, dir)) {
      hasDir = true;
      continue;
    }
    switch (r.code(i)) {
      case 3:
        m.text += r.text(i);
        break;  // 250-byte chunks before the last part in 1
      case 1:
        tail = r.text(i);
        break;
      case 40:
        m.height = r.real(i);
        break;
      case 41:
        m.width = r.real(i);
        break;
      case 71:
        m.attachment = static_cast<int>(r.integer(i));
        break;
      case 50:
        m.rotation = r.real(i);
        break;
      case 7:
        m.style = r.text(i);
        break;
      case 44:
        m.lineSpacing = r.real(i);
        break;
      default:
        break;
    }
  }
  m.text += tail;
  if (hasDir) m.direction = dir;
  return m;
}

Insert readInsert(const RecordView& r) {
  Insert n;
  PointReader pr{r};
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    if (pr.take(i, 10, n.insert)) continue;
    switch (r.code(i)) {
      case 2:
        n.name = r.text(i);
        break;
      case 41:
        n.xScale = r.real(i);
        break;
      case 42:
        n.yScale = r.real(i);
        break;
      case 43:
        n.zScale = r.real(i);
        break;
      case 50:
        n.rotation = r.real(i);
        break;
      // Counts of an arrayed reference: refused when absurd, at least one otherwise.
      case 70:
        n.columns = std::max<int>(1, static_cast<int>(std::min<std::size_t>(r.count(i), 32767)));
        break;
      case 71:
        n.rows = std::max<int>(1, static_cast<int>(std::min<std::size_t>(r.count(i), 32767)));
        break;
      case 44:
        n.columnSpacing = r.real(i);
        break;
      case 45:
        n.rowSpacing = r.real(i);
        break;
      default:
        break;
    }
  }
  return n;
}

// The boundary paths of a hatch. Counts steer the reading, each checked against the file.
class HatchReader {
 public:
  explicit HatchReader(const RecordView& r) : r_(r), i_(r.begin()) {}

  Hatch read() {
    Hatch h;
    for (; i_ < r_.interpretedEnd(); ++i_) {
      switch (r_.code(i_)) {
        case 2:
          h.pattern = r_.text(i_);
          break;
        case 70:
          h.solidFill = r_.integer(i_) != 0;
          break;
        case 30:
          if (h.paths.empty()) h.elevation = r_.real(i_);
          break;
        case 91: {
          std::size_t n = r_.count(i_++);
          h.paths.reserve(std::min<std::size_t>(n, r_.end() - i_));
          for (std::size_t k = 0; k < n && more(); ++k) h.paths.push_back(path());
          return h;  // the rest (pattern lines, seed points) stays in the preserved tags
        }
        default:
          break;
      }
    }
    return h;
  }

 private:
  bool more() const { return i_ < r_.interpretedEnd(); }
  // The tag with `code` at the cursor, or none (the cursor then stays).
  bool at(int code) const { return more() && r_.code(i_) == code; }
  double real(int code) { return at(code) ? r_.real(i_++) : 0.0; }
  std::int64_t integer(int code) { return at(code) ? r_.integer(i_++) : 0; }
  Vec3 xy(int code) {
    Vec3 p;
    p.x = real(code);
    p.y = real(code + 10);
    return p;
  }
  std::size_t count(int code) { return at(code) ? r_.count(i_++) : 0; }

  HatchPath path() {
    HatchPath p;
    p.flags = static_cast<int>(integer(92));
    if (p.isPolyline()) {
      bool bulges = integer(72) != 0;
      p.closed = integer(73) != 0;
      std::size_t n = count(93);
      for (std::size_t k = 0; k < n && at(10); ++k) {
        LwVertex v;
        Vec3 xy0 = xy(10);
        v.x = xy0.x;
        v.y = xy0.y;
        if (bulges) v.bulge = real(42);
        p.vertices.push_back(v);
      }
    } else {
      std::size_t n = count(93);
      for (std::size_t k = 0; k < n && at(72); ++k) p.edges.push_back(edge());
    }
    std::size_t sources = count(97);
    for (std::size_t k = 0; k < sources && at(330); ++k) ++i_;
    return p;
  }

  HatchEdge edge() {
    HatchEdge e;
    switch (integer(72)) {
      case 1:
        e.kind = HatchEdge::Kind::Line;
        e.start = xy(10);
        e.end = xy(11);
        break;
      case 2:
        e.kind = HatchEdge::Kind::Arc;
        e.center = xy(10);
        e.radius = real(40);
        e.startAngle = real(50);
        e.endAngle = real(51);
        e.counterClockwise = integer(73) != 0;
        break;
      case 3:
        e.kind = HatchEdge::Kind::Ellipse;
        e.center = xy(10);
        e.majorAxis = xy(11);
        e.ratio = real(40);
        e.startAngle = real(50);
        e.endAngle = real(51);
        e.counterClockwise = integer(73) != 0;
        break;
      default: {
        e.kind = HatchEdge::Kind::Spline;
        integer(94);
        bool rational = integer(73) != 0;
        integer(74);
        std::size_t knots = count(95);
        std::size_t points = count(96);
        for (std::size_t k = 0; k < knots && at(40); ++k) ++i_;
        for (std::size_t k = 0; k < points && at(10); ++k) {
          e.controlPoints.push_back(xy(10));
          if (rational) real(42);
        }
        std::size_t fits = count(97);
        for (std::size_t k = 0; k < fits && at(11); ++k) xy(11);
        if (at(12)) xy(12);
        if (at(13)) xy(13);
        break;
      }
    }
    return e;
  }

  const RecordView& r_;
  std::uint32_t i_;
};

template <class T>
T readPointsOnly(const RecordView& r, std::initializer_list<std::pair<int, Vec3 T::*>> fields) {
  T t;
  PointReader pr{r};
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i)
    for (auto [code, member] : fields)
      if (pr.take(i, code, t.*member)) break;
  return t;
}

EntityData readData(const RecordView& r) {
  std::string_view type = r.type();
  PointReader pr{r};
  if (type == "LINE") return readPointsOnly<Line>(r, {{10, &Line::start}, {11, &Line::end}});
  if (type == "POINT") return readPointsOnly<Point>(r, {{10, &Point::position}});
  if (type == "CIRCLE" || type == "ARC") {
    Arc a;
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
      if (pr.take(i, 10, a.center)) continue;
      if (r.code(i) == 40) a.radius = r.real(i);
      if (r.code(i) == 50) a.startAngle = r.real(i);
      if (r.code(i) == 51) a.endAngle = r.real(i);
    }
    if (type == "CIRCLE") return Circle{a.center, a.radius};
    return a;
  }
  if (type == "ELLIPSE") {
    Ellipse e;
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
      if (pr.take(i, 10, e.center) || pr.take(i, 11, e.majorAxis)) continue;
      if (r.code(i) == 40) e.ratio = r.real(i);
      if (r.code(i) == 41) e.startParam = r.real(i);
      if (r.code(i) == 42) e.endParam = r.real(i);
    }
    return e;
  }
  if (type == "LWPOLYLINE") return readLwPolyline(r);
  if (type == "POLYLINE") {
    Polyline p;
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
      if (r.code(i) == 70) p.flags = static_cast<int>(r.integer(i));
      if (r.code(i) == 40) p.defaultStartWidth = r.real(i);
      if (r.code(i) == 41) p.defaultEndWidth = r.real(i);
    }
    return p;
  }
  if (type == "SPLINE") return readSpline(r);
  if (type == "TEXT") {
    SingleText t;
    readTextData(r, t, 73);
    return t;
  }
  if (type == "ATTRIB") {
    Attrib a;
    readAttrib(r, a);
    return a;
  }
  if (type == "ATTDEF") {
    AttDef a;
    readAttrib(r, a);
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i)
      if (r.code(i) == 3) a.prompt = r.text(i);
    return a;
  }
  if (type == "MTEXT") return readMText(r);
  if (type == "INSERT") return readInsert(r);
  if (type == "SOLID" || type == "TRACE") {
    Solid s;
    s.trace = type == "TRACE";
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i)
      for (int k = 0; k < 4; ++k)
        if (pr.take(i, 10 + k, s.corners[k])) break;
    // A three-cornered solid repeats its third corner.
    bool hasFourth = false;
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) hasFourth |= r.code(i) == 13;
    if (!hasFourth) s.corners[3] = s.corners[2];
    return s;
  }
  if (type == "HATCH") return HatchReader(r).read();
  if (type == "DIMENSION") {
    Dimension d;
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
      if (pr.take(i, 10, d.definitionPoint) || pr.take(i, 11, d.textMidpoint)) continue;
      if (r.code(i) == 2) d.blockName = r.text(i);
      if (r.code(i) == 70) d.type = static_cast<int>(r.integer(i));
    }
    return d;
  }
  return Unknown{};
}

}  // namespace

EntityPtr readEntity(const RecordView& r) {
  auto e = std::make_shared<Entity>();
  e->type = std::string(r.type());
  e->handle = r.handle();
  e->preserved = r.preserved();
  readCommon(r, *e);
  e->data = readData(r);
  return e;
}

PolylineVertex readVertex(const RecordView& r) {
  PolylineVertex v;
  v.handle = r.handle();
  v.preserved = r.preserved();
  PointReader pr{r};
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    if (pr.take(i, 10, v.point)) continue;
    switch (r.code(i)) {
      case 40:
        v.startWidth = r.real(i);
        break;
      case 41:
        v.endWidth = r.real(i);
        break;
      case 42:
        v.bulge = r.real(i);
        break;
      case 70:
        v.flags = static_cast<int>(r.integer(i));
        break;
      default:
        break;
    }
  }
  return v;
}

}  // namespace vel::dxf
