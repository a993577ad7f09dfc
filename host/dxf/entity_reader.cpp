/*
 * Turns one entity record, seen through a RecordView, into an Entity's common fields plus a data
 * value for its kind. readEntity copies the type, handle and preserved tags, then readData picks a
 * reader by the record's type name. Most readers go through readFields, one pass over the
 * interpreted tags that offers each code to the common table, then the kind's table, then a
 * per-kind callback. Each callback builds repeated runs by starting a new element on its first
 * code and filling the later codes into the last element. Hatches use HatchReader, a cursor that
 * walks counted runs in order, and kinds whose subclasses reuse codes use readFieldsInSubclass.
 */
#include "host/dxf/entity_reader.h"

#include <algorithm>
#include <optional>

#include "host/dxf/entity_fields.h"
#include "host/dxf/mleader_tags.h"

namespace vel::dxf {
namespace {

using namespace vel::host;

// One pass over the interpreted tags: the common groups, then the kind's own fields; a tag that
// is neither goes to `other` (vertex runs, knots, text chunks).
template <class T, class Other>
void readFields(const RecordView& r, Entity& e, T& data, Other&& other) {
  // The common table is asked first, so a code that both tables know is stored on the entity,
  // never on the kind's data.
  const FieldTable<Entity>& common = commonFields();
  const FieldTable<T>& fields = dataFields<T>();
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    std::int32_t c = r.code(i);
    if (const auto* f = common.find(c))
      common.read(r, i, *f, e);
    else if (const auto* g = fields.find(c))
      fields.read(r, i, *g, data);
    else
      other(i, c);
  }
}

// For kinds with no runs: every tag that neither table knows is dropped.
template <class T>
T readFields(const RecordView& r, Entity& e) {
  T data;
  readFields(r, e, data, [](std::uint32_t, std::int32_t) {});
  return data;
}

LwPolyline readLwPolyline(const RecordView& r, Entity& e) {
  LwPolyline p;
  readFields(r, e, p, [&](std::uint32_t i, std::int32_t c) {
    switch (c) {
      case 90:
        // The declared count is capped by the tags left from i to the record's end, so a count of
        // 1000000 in a record with 30 tags left reserves room for at most 30 vertices.
        p.vertices.reserve(std::min<std::size_t>(r.count(i), r.end() - i));
        break;
      case 10:
        // Each 10 opens a vertex. The 20, 40, 41 and 42 that follow fill the newest one, and any
        // of them before the first 10 is dropped.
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
  });
  return p;
}

Spline readSpline(const RecordView& r, Entity& e) {
  Spline s;
  readFields(r, e, s, [&](std::uint32_t i, std::int32_t c) {
    switch (c) {
      // The counts are read but not kept: the lists take their sizes from the 40, 41, 10 and 11
      // tags actually present.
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
  });
  return s;
}

MText readMText(const RecordView& r, Entity& e) {
  MText m;
  std::string tail;
  readFields(r, e, m, [&](std::uint32_t i, std::int32_t c) {
    if (c == 3) m.text += r.text(i);  // 250-byte chunks before the last part in 1
    // Only the last 1 is kept, and it is appended after all the 3 chunks wherever it stands, so 3
    // "ab" then 1 "c" gives "abc".
    if (c == 1) tail = r.text(i);
  });
  m.text += tail;
  return m;
}

Wipeout readWipeout(const RecordView& r, Entity& e) {
  Wipeout w;
  readFields(r, e, w, [&](std::uint32_t i, std::int32_t c) {
    switch (c) {
      case 13:
        w.pixelsWide = r.real(i);
        break;
      case 23:
        w.pixelsHigh = r.real(i);
        break;
      case 14:
        w.boundary.push_back({r.real(i), 0, 0});
        break;
      case 24:
        if (!w.boundary.empty()) w.boundary.back().y = r.real(i);
        break;
      default:
        break;
    }
  });
  return w;
}

// The vertex run of a multiline: each vertex's point, direction and miter, then per element a
// counted list of parameters (74, 41...) and of fill parameters (75, 42...).
MLine readMLine(const RecordView& r, Entity& e) {
  MLine m;
  // Points at the list opened by the latest 74 or 75, so the 41 or 42 values after it land there.
  // It is cleared on each 74 or 75, so values after a count that comes before any vertex are
  // dropped.
  std::vector<double>* params = nullptr;
  auto component = [&](std::uint32_t i, std::int32_t c) {
    if (m.vertices.empty()) return;
    MLineVertex& v = m.vertices.back();
    // The code's last digit picks the vector (1 point, 2 direction, 3 miter) and its tens digit
    // the axis, so 22 sets direction.y and 33 sets miter.z.
    Vec3& p = c % 10 == 1 ? v.point : c % 10 == 2 ? v.direction : v.miter;
    (c < 20 ? p.x : c < 30 ? p.y : p.z) = r.real(i);
  };
  readFields(r, e, m, [&](std::uint32_t i, std::int32_t c) {
    switch (c) {
      case 11:
        // An 11 opens the vertex that every later component fills until the next 11.
        m.vertices.emplace_back();
        component(i, c);
        break;
      case 12:
      case 13:
      case 21:
      case 22:
      case 23:
      case 31:
      case 32:
      case 33:
        component(i, c);
        break;
      case 74:
      case 75:
        params = nullptr;
        if (m.vertices.empty()) break;
        r.count(i);
        // A 74 opens a new element parameter list and a 75 a new fill list, both on the newest
        // vertex.
        params = &(c == 74 ? m.vertices.back().elementParams : m.vertices.back().fillParams)
                      .emplace_back();
        break;
      case 41:
      case 42:
        if (params) params->push_back(r.real(i));
        break;
      default:
        break;
    }
  });
  return m;
}

// The boundary paths of a hatch. Counts steer the reading, each checked against the file.
class HatchReader {
 public:
  // The cursor starts at the record's first tag and is shared by every helper, each of which moves
  // it on.
  explicit HatchReader(const RecordView& r) : r_(r), i_(r.begin()) {}

  // The paths, the pattern lines, the seed points and the gradient colours are runs, read here;
  // the fields stand around them (the pattern's after the paths).
  Hatch read(Entity& e) {
    Hatch h;
    const FieldTable<Entity>& common = commonFields();
    const FieldTable<Hatch>& fields = dataFields<Hatch>();
    bool pathsRead = false;
    for (; i_ < r_.interpretedEnd(); ++i_) {
      std::int32_t c = r_.code(i_);
      if (const auto* f = common.find(c)) {
        common.read(r_, i_, *f, e);
      } else if (const auto* g = fields.find(c)) {
        fields.read(r_, i_, *g, h);
      } else if (c == 91 && !pathsRead) {
        std::size_t n = r_.count(i_++);
        h.paths.reserve(std::min<std::size_t>(n, r_.end() - i_));
        for (std::size_t k = 0; k < n && more(); ++k) h.paths.push_back(path());
        pathsRead = true;
        --i_;  // the loop steps on to the tag after the paths
      } else if (pathsRead) {
        tail(h, c);
      }
    }
    // Some writers give every hatch the gradient groups, with 450 = 0.
    if (!gradientOn_) h.gradient.reset();
    return h;
  }

 private:
  // The helpers below return 0 when the expected code isn't at the cursor and leave the cursor in
  // place, so optional groups such as a bulge can be missing.
  bool more() const { return i_ < r_.interpretedEnd(); }
  // The tag with `code` at the cursor, or none (the cursor then stays).
  bool at(int code) const { return more() && r_.code(i_) == code; }
  double real(int code) { return at(code) ? r_.real(i_++) : 0.0; }
  std::int64_t integer(int code) { return at(code) ? r_.integer(i_++) : 0; }
  Vec3 xy(int code) {
    Vec3 p;
    p.x = real(code);
    // The y is taken from the next code, so xy(10) reads 10 and then 20.
    p.y = real(code + 10);
    return p;
  }
  std::size_t count(int code) { return at(code) ? r_.count(i_++) : 0; }

  // What follows the paths, at tag i_ with code c. A run leaves i_ on its last tag.
  void tail(Hatch& h, std::int32_t c) {
    switch (c) {
      case 78: {
        // Pattern lines are read while the next tag is a 53. The step back leaves i_ on the run's
        // last tag, because the caller's loop steps on.
        std::size_t n = r_.count(i_++);
        for (std::size_t k = 0; k < n && at(53); ++k) h.patternLines.push_back(patternLine());
        --i_;
        break;
      }
      case 98: {  // seed points: the model does not hold them
        std::size_t n = r_.count(i_++);
        for (std::size_t k = 0; k < n && at(10); ++k) xy(10);
        --i_;
        break;
      }
      case 450:
        // Only records the switch. Gradient tags create the gradient whatever its value, and read
        // drops it at the end when this is off.
        gradientOn_ = r_.integer(i_) != 0;
        break;
      case 452:
        gradient(h).oneColor = r_.integer(i_) != 0;
        break;
      case 453: {
        std::size_t n = r_.count(i_++);
        // Each colour is an optional 463 value, which is read and discarded, a 63 index and an
        // optional 421 true colour. The run stops at the first tag that is none of these.
        for (std::size_t k = 0; k < n && (at(463) || at(63) || at(421)); ++k) {
          real(463);
          Color color{static_cast<int>(integer(63)), std::nullopt};
          // Only the low 24 bits are kept, so 0x1FF0000 becomes 0xFF0000.
          if (at(421)) color.rgb = static_cast<std::uint32_t>(integer(421) & 0xFFFFFF);
          gradient(h).colors.push_back(color);
        }
        --i_;
        break;
      }
      case 460:
        gradient(h).angle = r_.real(i_);
        break;
      case 461:
        gradient(h).shift = r_.real(i_);
        break;
      case 462:
        gradient(h).tint = r_.real(i_);
        break;
      case 470:
        gradient(h).name = r_.text(i_);
        break;
      default:
        break;
    }
  }

  // Creates the gradient on the first gradient tag, so tags that come before 450 still have
  // somewhere to go.
  static HatchGradient& gradient(Hatch& h) {
    if (!h.gradient) h.gradient.emplace();
    return *h.gradient;
  }

  HatchPatternLine patternLine() {
    HatchPatternLine l;
    l.angle = real(53);
    l.base.x = real(43);
    l.base.y = real(44);
    l.offset.x = real(45);
    l.offset.y = real(46);
    std::size_t n = count(79);
    // Dashes are read while the next tag is a 49, up to the 79 count.
    for (std::size_t k = 0; k < n && at(49); ++k) l.dashes.push_back(real(49));
    return l;
  }

  HatchPath path() {
    HatchPath p;
    p.flags = static_cast<int>(integer(92));
    if (p.isPolyline()) {
      // A nonzero 72 means each vertex carries a 42 bulge, which is read only then.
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
      // Each edge must begin at its 72 type tag, or the run ends early.
      for (std::size_t k = 0; k < n && at(72); ++k) p.edges.push_back(edge());
    }
    std::size_t sources = count(97);
    // Source boundary handles (330) are stepped over, not kept.
    for (std::size_t k = 0; k < sources && at(330); ++k) ++i_;
    return p;
  }

  HatchEdge edge() {
    HatchEdge e;
    // Edge type 1 is a line, 2 an arc and 3 an ellipse; any other value is read as a spline.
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
        // Degree (94) and the 74 flag are read only to move the cursor past them. A nonzero 73
        // means each control point is followed by a 42 weight, which is also skipped.
        integer(94);
        bool rational = integer(73) != 0;
        integer(74);
        std::size_t knots = count(95);
        std::size_t points = count(96);
        // Knots are stepped over, and below so are fit points and the 12 and 13 tangents; the edge
        // keeps only its control points.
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

  // Held by reference, so the view must outlive the reader.
  const RecordView& r_;
  std::uint32_t i_;
  bool gradientOn_ = false;
};

// ---- annotations ----

Leader readLeader(const RecordView& r, Entity& e) {
  Leader l;
  readFields(r, e, l, [&](std::uint32_t i, std::int32_t c) {
    if (c == 76) l.vertices.reserve(std::min<std::size_t>(r.count(i), r.end() - i));
    if (c == 10) l.vertices.push_back({r.real(i), 0, 0});
    if (c == 20 && !l.vertices.empty()) l.vertices.back().y = r.real(i);
    if (c == 30 && !l.vertices.empty()) l.vertices.back().z = r.real(i);
  });
  return l;
}

// For kinds whose later subclasses reuse their codes: a field counts only in its own subclass.
template <class T>
T readFieldsInSubclass(const RecordView& r, Entity& e) {
  T data;
  const FieldTable<Entity>& common = commonFields();
  const FieldTable<T>& fields = dataFields<T>();
  std::string_view subclass;
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    std::int32_t c = r.code(i);
    if (c == 100) {
      subclass = r.raw(i);
    } else if (const auto* f = common.find(c)) {
      common.read(r, i, *f, e);
    } else if (const auto* g = fields.find(c); g && g->subclass && subclass == g->subclass) {
      fields.read(r, i, *g, data);
    }
  }
  return data;
}

std::optional<EntityData> readAnnotation(const RecordView& r, Entity& e) {
  std::string_view type = r.type();
  if (type == "LEADER") return readLeader(r, e);
  // The common groups are read here, and readMultiLeader then reads the rest from the record
  // alone.
  if (type == "MULTILEADER" || type == "MLEADER") {
    const FieldTable<Entity>& common = commonFields();
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i)
      if (const auto* f = common.find(r.code(i))) common.read(r, i, *f, e);
    return readMultiLeader(r);
  }
  if (type == "ACAD_TABLE") return readFieldsInSubclass<Table>(r, e);
  if (type == "TOLERANCE") return readFields<Tolerance>(r, e);
  if (type == "ARC_DIMENSION") return readFieldsInSubclass<ArcDimension>(r, e);
  if (type == "LARGE_RADIAL_DIMENSION") return readFieldsInSubclass<LargeRadialDimension>(r, e);
  // No value means the kind isn't an annotation, and readData falls back to an Unknown.
  return std::nullopt;
}

EntityData readData(const RecordView& r, Entity& e) {
  std::string_view type = r.type();
  if (type == "LINE") return readFields<Line>(r, e);
  if (type == "POINT") return readFields<Point>(r, e);
  if (type == "CIRCLE") return readFields<Circle>(r, e);
  if (type == "ARC") return readFields<Arc>(r, e);
  if (type == "ELLIPSE") return readFields<Ellipse>(r, e);
  if (type == "LWPOLYLINE") return readLwPolyline(r, e);
  if (type == "POLYLINE") return readFields<Polyline>(r, e);
  if (type == "SPLINE") return readSpline(r, e);
  if (type == "TEXT") return readFields<SingleText>(r, e);
  if (type == "ATTRIB") return readFields<Attrib>(r, e);
  if (type == "ATTDEF") return readFields<AttDef>(r, e);
  if (type == "MTEXT") return readMText(r, e);
  if (type == "INSERT") return readFields<Insert>(r, e);
  if (type == "SOLID" || type == "TRACE") {
    Solid s;
    s.trace = type == "TRACE";
    bool hasFourth = false;
    readFields(r, e, s, [](std::uint32_t, std::int32_t) {});
    // A separate pass finds out whether the fourth corner's 13 was present at all.
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) hasFourth |= r.code(i) == 13;
    // A three-cornered solid repeats its third corner.
    if (!hasFourth) s.corners[3] = s.corners[2];
    return s;
  }
  if (type == "HATCH") return HatchReader(r).read(e);
  if (type == "WIPEOUT") return readWipeout(r, e);
  if (type == "MLINE") return readMLine(r, e);
  if (type == "XLINE" || type == "RAY") {
    ConstructionLine c = readFields<ConstructionLine>(r, e);
    c.ray = type == "RAY";
    return c;
  }
  // Read the same way as SOLID: a missing fourth corner copies the third.
  if (type == "3DFACE") {
    Face3d f = readFields<Face3d>(r, e);
    bool hasFourth = false;
    for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) hasFourth |= r.code(i) == 13;
    if (!hasFourth) f.corners[3] = f.corners[2];
    return f;
  }
  if (type == "DIMENSION") return readFields<Dimension>(r, e);
  if (auto annotation = readAnnotation(r, e)) return std::move(*annotation);
  // Unknown kinds keep everything in the preserved tags; their common groups still count.
  const FieldTable<Entity>& common = commonFields();
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i)
    if (const auto* f = common.find(r.code(i))) common.read(r, i, *f, e);
  return Unknown{};
}

}  // namespace

// The data is read last, because the readers also fill the entity's common fields.
EntityPtr readEntity(const RecordView& r) {
  auto e = std::make_shared<Entity>();
  e->type = r.type();
  e->handle = r.handle();
  e->preserved = r.preserved();
  e->data = readData(r, *e);
  return e;
}

// A vertex has no common table; its own table is asked first.
PolylineVertex readVertex(const RecordView& r) {
  PolylineVertex v;
  v.handle = r.handle();
  v.preserved = r.preserved();
  const FieldTable<PolylineVertex>& fields = vertexFields();
  for (std::uint32_t i = r.begin(); i < r.interpretedEnd(); ++i) {
    std::int32_t c = r.code(i);
    if (const auto* f = fields.find(c))
      fields.read(r, i, *f, v);
    else if (c >= 71 && c <= 74)
      v.faceIndices[c - 71] = static_cast<int>(r.integer(i));
  }
  return v;
}

}  // namespace vel::dxf
