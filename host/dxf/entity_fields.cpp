/*
 * Holds, for each entity kind, a table that ties DXF group codes to members of its data, and the
 * two walks over it. read stores one tag's value into its member, and patch writes every member
 * back into the tags kept from reading, through TagPatch, one subclass at a time. Each kind's list
 * comes from a fieldsOf overload and is checked twice: by entityTable against the groups every
 * entity shares, and by the FieldTable constructor for codes out of range or listed twice. Tables
 * are built once, on first use, as function-local statics, and the templates are instantiated at
 * the end for every kind, the common groups, vertices and records.
 */
#include "host/dxf/entity_fields.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "host/dxf/record_view.h"
#include "host/dxf/tag_patch.h"

namespace vel::dxf {

using namespace vel::host;

namespace {

// Finds the member a field names. For Vec3 an accessor function is tried first, as used for corner
// arrays; otherwise std::get needs a member pointer of type V exactly and throws
// std::bad_variant_access when the field's kind and member disagree.
template <class V, class T>
V& at(T& obj, const FieldMember<T>& m) {
  if constexpr (std::is_same_v<V, Vec3>)
    if (auto* accessor = std::get_if<Vec3& (*)(T&)>(&m)) return (*accessor)(obj);
  return obj.*std::get<V T::*>(m);
}
// Patching only reads the object; the accessors are written for the reader's non-const use.
template <class V, class T>
const V& at(const T& obj, const FieldMember<T>& m) {
  return at<V>(const_cast<T&>(obj), m);
}

// The offset is the tag's code less the field's: 0 is x, 10 is y and anything else z, so for a
// point at 11 the tag 21 sets y.
double& component(Vec3& p, int offset) {
  return offset == 0 ? p.x : offset == 10 ? p.y : p.z;
}

// The integer of the last tag with `code`, 0 when there is none: the bits a flag field keeps.
std::int64_t lastInteger(const Tags& tags, int code) {
  std::int64_t v = 0;
  for (const auto& tag : tags)
    if (tag.code == code) v = std::atoi(tag.value.c_str());
  return v;
}

// Writes one field's current value into the patch. Numeric defaults reach TagPatch, so a patch
// does not add a tag holding its default. Optional values and a colour without rgb remove their
// tags rather than write a placeholder.
template <class T>
void patchField(TagPatch& p, const Tags& tags, const Field<T>& f, const T& in) {
  const auto& dflt = f.numberDefault;
  // The default is stored as a double in Field; the integer kinds hand it on as an integer, for
  // example 256 for the colour index.
  auto integerDefault = [&]() -> std::optional<std::int64_t> {
    if (!dflt) return std::nullopt;
    return static_cast<std::int64_t>(*dflt);
  };
  switch (f.kind) {
    case FieldKind::Text:
      p.text(f.code, at<std::string>(in, f.member), f.textDefault);
      break;
    case FieldKind::Name:
      p.text(f.code, at<InternedName>(in, f.member), f.textDefault);
      break;
    case FieldKind::Real:
      p.real(f.code, at<double>(in, f.member), dflt);
      break;
    case FieldKind::OptionalReal:
      if (const auto& v = at<std::optional<double>>(in, f.member))
        p.real(f.code, *v);
      else
        p.remove({f.code});
      break;
    case FieldKind::Integer:
    case FieldKind::Count:
      p.integer(f.code, at<int>(in, f.member), integerDefault());
      break;
    case FieldKind::Bool:
      p.integer(f.code, at<bool>(in, f.member) ? 1 : 0, integerDefault());
      break;
    case FieldKind::FlagBit: {
      // Bits other than this field's come from the last tag read. With 129 read, bit 1 and closed
      // false, 128 is written; with no tag, the other bits are 0.
      std::int64_t others = lastInteger(tags, f.code) & ~static_cast<std::int64_t>(f.bit);
      p.integer(f.code, others | (at<bool>(in, f.member) ? f.bit : 0), integerDefault());
      break;
    }
    case FieldKind::Point:
      p.point(f.code, at<Vec3>(in, f.member));
      break;
    case FieldKind::OptionalPoint:
      if (const auto& v = at<std::optional<Vec3>>(in, f.member))
        p.point(f.code, *v);
      else
        p.remove({f.code, f.code + 10, f.code + 20});
      break;
    case FieldKind::ColorIndex:
      p.integer(f.code, at<Color>(in, f.member).aci, integerDefault());
      break;
    case FieldKind::OnColorIndex: {
      int aci = at<Color>(in, f.member).aci;
      // A switched-off value goes out negated: aci 7 with on false is written as -7.
      p.integer(f.code, in.*f.on ? aci : -aci, integerDefault());
      break;
    }
    case FieldKind::TrueColor:
      if (const auto& rgb = at<Color>(in, f.member).rgb)
        p.integer(f.code, *rgb);
      else
        p.remove({f.code});
      break;
  }
}

}  // namespace

// Fills slot_ so that find costs one array lookup. A point claims code, code+10 and code+20, so a
// point at 10 takes 10, 20 and 30. A negative code, one past 511, or one claimed twice throws
// std::logic_error while the table is built.
template <class T>
FieldTable<T>::FieldTable(std::vector<Field<T>> fields, bool afterFirst)
    : fields_(std::move(fields)), afterFirst_(afterFirst) {
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const Field<T>& f = fields_[k];
    bool point = f.kind == FieldKind::Point || f.kind == FieldKind::OptionalPoint;
    for (int code = f.code; code <= f.code + (point ? 20 : 0); code += 10) {
      if (code < 0 || static_cast<std::size_t>(code) >= slot_.size() || slot_[code])
        throw std::logic_error("field table: group code " + std::to_string(code) +
                               " out of range or listed twice");
      slot_[code] = static_cast<std::uint8_t>(k + 1);
    }
  }
}

// f must be the field find returned for the code of tag i. A point's tag sets only the coordinate
// its code selects; the other two keep their earlier values.
template <class T>
void FieldTable<T>::read(const RecordView& r, std::uint32_t i, const Field<T>& f, T& out) const {
  switch (f.kind) {
    case FieldKind::Text:
      at<std::string>(out, f.member) = r.text(i);
      break;
    case FieldKind::Name:
      at<InternedName>(out, f.member) = r.text(i);
      break;
    case FieldKind::Real:
      at<double>(out, f.member) = r.real(i);
      break;
    case FieldKind::OptionalReal:
      at<std::optional<double>>(out, f.member) = r.real(i);
      break;
    case FieldKind::Integer:
      at<int>(out, f.member) = static_cast<int>(r.integer(i));
      break;
    case FieldKind::Count:
      // Held to 1 through 32767: 0 reads as 1 and 40000 as 32767.
      at<int>(out, f.member) =
          std::max<int>(1, static_cast<int>(std::min<std::size_t>(r.count(i), 32767)));
      break;
    case FieldKind::Bool:
      at<bool>(out, f.member) = r.integer(i) != 0;
      break;
    case FieldKind::FlagBit:
      at<bool>(out, f.member) = (r.integer(i) & f.bit) != 0;
      break;
    case FieldKind::Point:
      component(at<Vec3>(out, f.member), r.code(i) - f.code) = r.real(i);
      break;
    case FieldKind::OptionalPoint: {
      auto& p = at<std::optional<Vec3>>(out, f.member);
      // The first of the three tags to arrive creates the point at the origin, then sets its own
      // coordinate.
      if (!p) p = Vec3{};
      component(*p, r.code(i) - f.code) = r.real(i);
      break;
    }
    case FieldKind::ColorIndex:
      at<Color>(out, f.member).aci = static_cast<int>(r.integer(i));
      break;
    case FieldKind::OnColorIndex: {
      // Negative means off: -7 reads as on false with aci 7.
      auto aci = static_cast<int>(r.integer(i));
      out.*f.on = aci >= 0;
      at<Color>(out, f.member).aci = aci < 0 ? -aci : aci;
      break;
    }
    case FieldKind::TrueColor:
      // Only the low 24 bits, 0x00RRGGBB, are kept.
      at<Color>(out, f.member).rgb = static_cast<std::uint32_t>(r.integer(i) & 0xFFFFFF);
      break;
  }
}

template <class T>
void FieldTable<T>::patch(Tags& tags, const T& in, std::string_view ownSubclass) const {
  std::optional<TagPatch> p;
  std::string_view current;
  int currentOccurrence = 0;
  // Fields are visited in list order. Each change of subclass or occurrence opens a fresh TagPatch
  // over the tags, and fields without a subclass use ownSubclass.
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const Field<T>& f = fields_[k];
    std::string_view subclass = f.subclass ? std::string_view(f.subclass) : ownSubclass;
    // One patch per run of fields in the same subclass, found afresh since the last run may
    // have added tags.
    if (!p || subclass != current || f.occurrence != currentOccurrence) {
      p.emplace(TagPatch::subclass(tags, subclass, f.occurrence));
      current = subclass;
      currentOccurrence = f.occurrence;
    }
    patchField(*p, tags, f, in);
    // With afterFirst, once the first field is written, the place after its tag becomes the
    // insertion point for the absent tags that follow. That tag is the first with its code
    // anywhere in the record, so added common groups land after the layer's 8.
    if (k == 0 && afterFirst_) {
      for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i].code == f.code) {
          p->insertAt(i + 1);
          break;
        }
    }
  }
}

namespace {

template <class T>
using Fields = std::vector<Field<T>>;

// Joins two field lists, as used to add kind-specific fields to the shared text groups.
template <class T>
Fields<T> operator+(Fields<T> a, const Fields<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Text groups of TEXT, ATTRIB and ATTDEF, all in AcDbText.
template <class T>
Fields<T> textGroups() {
  using F = Field<T>;
  // These are TextData member pointers, converted to T's by Field's factories. in("AcDbText") is
  // then set on every one, so the patch looks for them after that marker.
  Fields<T> fields{F::text(1, &TextData::text),
                   F::point(10, &TextData::insert),
                   F::real(40, &TextData::height),
                   F::real(50, &TextData::rotation, 0.0),
                   F::real(41, &TextData::widthFactor, 1.0),
                   F::real(51, &TextData::oblique, 0.0),
                   F::text(7, &TextData::style, "Standard"),
                   F::integer(71, &TextData::generation, 0),
                   F::integer(72, &TextData::halign, 0),
                   F::optionalPoint(11, &TextData::alignment)};
  for (auto& f : fields) f = f.in("AcDbText");
  return fields;
}

// The vertical justification of ATTRIB and ATTDEF is 74 (73 is their field length). ATTDEF has
// no AcDbAttribute subclass: its 74 is found wherever it stands.
template <class T>
Field<T> attributeValign() {
  return Field<T>::integer(74, &TextData::valign, 0).in("AcDbAttribute");
}

// Accessor for one element of the corners array, which a member pointer cannot name.
template <int K>
Vec3& corner(Solid& s) {
  return s.corners[K];
}

Fields<Line> fieldsOf(const Line*) {
  using F = Field<Line>;
  return {F::point(10, &Line::start), F::point(11, &Line::end)};
}
Fields<Circle> fieldsOf(const Circle*) {
  using F = Field<Circle>;
  return {F::point(10, &Circle::center), F::real(40, &Circle::radius)};
}
Fields<Arc> fieldsOf(const Arc*) {
  using F = Field<Arc>;
  return {F::point(10, &Arc::center), F::real(40, &Arc::radius),
          F::real(50, &Arc::startAngle).in("AcDbArc"), F::real(51, &Arc::endAngle).in("AcDbArc")};
}
Fields<Ellipse> fieldsOf(const Ellipse*) {
  using F = Field<Ellipse>;
  return {F::point(10, &Ellipse::center), F::point(11, &Ellipse::majorAxis),
          F::real(40, &Ellipse::ratio), F::real(41, &Ellipse::startParam),
          F::real(42, &Ellipse::endParam)};
}
Fields<LwPolyline> fieldsOf(const LwPolyline*) {
  using F = Field<LwPolyline>;
  // Only bit 1 of 70 is the closed flag; the other bits survive a patch.
  return {F::flagBit(70, &LwPolyline::closed, 1, 0),
          F::optionalReal(43, &LwPolyline::constantWidth),
          F::real(38, &LwPolyline::elevation, 0.0)};
}
Fields<Polyline> fieldsOf(const Polyline*) {
  using F = Field<Polyline>;
  return {F::integer(70, &Polyline::flags, 0), F::real(40, &Polyline::defaultStartWidth, 0.0),
          F::real(41, &Polyline::defaultEndWidth, 0.0), F::integer(71, &Polyline::meshM, 0),
          F::integer(72, &Polyline::meshN, 0)};
}
Fields<Spline> fieldsOf(const Spline*) {
  using F = Field<Spline>;
  // With no defaults, flags and degree are always written.
  return {F::integer(70, &Spline::flags), F::integer(71, &Spline::degree)};
}
Fields<SingleText> fieldsOf(const SingleText*) {
  // TEXT keeps its vertical justification in a second AcDbText subclass.
  return textGroups<SingleText>() +
         Fields<SingleText>{Field<SingleText>::integer(73, &TextData::valign, 0).in("AcDbText", 2)};
}
Fields<Attrib> fieldsOf(const Attrib*) {
  using F = Field<Attrib>;
  return textGroups<Attrib>() +
         Fields<Attrib>{attributeValign<Attrib>(), F::text(2, &Attrib::tag).in("AcDbAttribute"),
                        F::integer(70, &Attrib::flags, 0).in("AcDbAttribute")};
}
Fields<AttDef> fieldsOf(const AttDef*) {
  using F = Field<AttDef>;
  const char* own = "AcDbAttributeDefinition";
  // Tag and flags are named through Attrib's members. For ATTDEF they live, with the prompt 3, in
  // AcDbAttributeDefinition.
  return textGroups<AttDef>() + Fields<AttDef>{attributeValign<AttDef>(),
                                               F::text(3, &AttDef::prompt).in(own),
                                               F::text(2, &Attrib::tag).in(own),
                                               F::integer(70, &Attrib::flags, 0).in(own)};
}
Fields<MText> fieldsOf(const MText*) {
  using F = Field<MText>;
  return {F::point(10, &MText::insert),
          F::real(40, &MText::height),
          F::real(41, &MText::width, 0.0),
          F::integer(71, &MText::attachment),
          F::optionalPoint(11, &MText::direction),
          F::real(50, &MText::rotation, 0.0),
          F::text(7, &MText::style, "Standard"),
          F::real(44, &MText::lineSpacing, 1.0)};
}
Fields<Insert> fieldsOf(const Insert*) {
  using F = Field<Insert>;
  // Repeat counts default to 1, so a single insert gets no 70 or 71 added; the spacings likewise
  // default to 0.
  return {F::text(2, &Insert::name),
          F::point(10, &Insert::insert),
          F::real(41, &Insert::xScale, 1.0),
          F::real(42, &Insert::yScale, 1.0),
          F::real(43, &Insert::zScale, 1.0),
          F::real(50, &Insert::rotation, 0.0),
          F::count(70, &Insert::columns, 1),
          F::count(71, &Insert::rows, 1),
          F::real(44, &Insert::columnSpacing, 0.0),
          F::real(45, &Insert::rowSpacing, 0.0)};
}
Fields<Solid> fieldsOf(const Solid*) {
  using F = Field<Solid>;
  // Four corners at 10 to 13, each taking its code plus 10 and 20: the fourth corner is 13, 23 and
  // 33.
  return {F::point(10, &corner<0>), F::point(11, &corner<1>), F::point(12, &corner<2>),
          F::point(13, &corner<3>)};
}
Fields<Hatch> fieldsOf(const Hatch*) {
  using F = Field<Hatch>;
  // The elevation is the z of the elevation point 10/20/30; its x and y are always 0, and 10/20
  // also start path vertices, so only 30 is a field. The pattern's fields (75 on) follow the
  // paths; the pattern lines, seed points and gradient colours are runs the reader names apart.
  return {F::text(2, &Hatch::pattern),
          F::boolean(70, &Hatch::solidFill),
          F::real(30, &Hatch::elevation, 0.0),
          F::integer(75, &Hatch::style, 0),
          F::integer(76, &Hatch::patternType, 1),
          F::real(52, &Hatch::patternAngle, 0.0),
          F::real(41, &Hatch::patternScale, 1.0),
          F::boolean(77, &Hatch::patternDouble, 0)};
}
Fields<Point> fieldsOf(const Point*) {
  return {Field<Point>::point(10, &Point::position)};
}
Fields<Dimension> fieldsOf(const Dimension*) {
  using F = Field<Dimension>;
  // Block name and definition point have no subclass and go where the caller's ownSubclass says;
  // text midpoint and type are found after the AcDbDimension marker.
  return {F::text(2, &Dimension::blockName), F::point(10, &Dimension::definitionPoint),
          F::point(11, &Dimension::textMidpoint).in("AcDbDimension"),
          F::integer(70, &Dimension::type).in("AcDbDimension")};
}

// Masks, multilines, construction lines and 3D faces. Their repeated groups (a wipeout's
// boundary, a multiline's vertices) are runs, read and written beside the tables.
Fields<Wipeout> fieldsOf(const Wipeout*) {
  using F = Field<Wipeout>;
  return {F::point(10, &Wipeout::insert), F::point(11, &Wipeout::u), F::point(12, &Wipeout::v)};
}
Fields<MLine> fieldsOf(const MLine*) {
  using F = Field<MLine>;
  // The style handle 340 is kept as text, and the start point claims 10, 20 and 30.
  return {F::text(2, &MLine::styleName), F::text(340, &MLine::styleHandle),
          F::real(40, &MLine::scale),    F::integer(70, &MLine::justification),
          F::integer(71, &MLine::flags), F::point(10, &MLine::start)};
}
Fields<ConstructionLine> fieldsOf(const ConstructionLine*) {
  using F = Field<ConstructionLine>;
  return {F::point(10, &ConstructionLine::base), F::point(11, &ConstructionLine::direction)};
}
template <int K>
Vec3& faceCorner(Face3d& f) {
  return f.corners[K];
}
Fields<Face3d> fieldsOf(const Face3d*) {
  using F = Field<Face3d>;
  // Same corner layout as SOLID, plus the invisible edge bits in 70, default 0.
  return {F::point(10, &faceCorner<0>), F::point(11, &faceCorner<1>), F::point(12, &faceCorner<2>),
          F::point(13, &faceCorner<3>), F::integer(70, &Face3d::invisibleEdges, 0)};
}

// ---- annotations ----
Fields<Leader> fieldsOf(const Leader*) {
  using F = Field<Leader>;
  // The two offsets at 212 and 213 also claim 222/232 and 223/233, and all three tags are removed
  // when unset.
  return {F::text(3, &Leader::dimStyle, "Standard"),
          F::boolean(71, &Leader::arrowhead, 1),
          F::integer(72, &Leader::pathType, 0),
          F::optionalReal(40, &Leader::annotationHeight),
          F::optionalReal(41, &Leader::annotationWidth),
          F::optionalPoint(212, &Leader::blockOffset),
          F::optionalPoint(213, &Leader::annotationOffset)};
}
// Only the block reference's groups and the table's direction: the cells repeat 1, 2 and more.
Fields<Table> fieldsOf(const Table*) {
  using F = Field<Table>;
  // Block name and insert belong to AcDbBlockReference and the direction to AcDbTable, so a patch
  // opens two subclasses.
  return {F::text(2, &Table::blockName).in("AcDbBlockReference"),
          F::point(10, &Table::insert).in("AcDbBlockReference"),
          F::optionalPoint(11, &Table::direction).in("AcDbTable")};
}
Fields<Tolerance> fieldsOf(const Tolerance*) {
  using F = Field<Tolerance>;
  return {F::text(3, &Tolerance::dimStyle, "Standard"), F::point(10, &Tolerance::insert),
          F::text(1, &Tolerance::text), F::optionalPoint(11, &Tolerance::direction)};
}
// Not the dimension type (70): AcDbArcDimension has a 70 of its own.
Fields<ArcDimension> fieldsOf(const ArcDimension*) {
  using F = Field<ArcDimension>;
  const char* own = "AcDbArcDimension";
  // The shared dimension groups name Dimension's members and AcDbDimension explicitly; the arc's
  // own points 13 to 17 live in AcDbArcDimension.
  return {F::text(2, &Dimension::blockName).in("AcDbDimension"),
          F::point(10, &Dimension::definitionPoint).in("AcDbDimension"),
          F::point(11, &Dimension::textMidpoint).in("AcDbDimension"),
          F::point(13, &ArcDimension::extensionLine1).in(own),
          F::point(14, &ArcDimension::extensionLine2).in(own),
          F::point(15, &ArcDimension::arcCenter).in(own),
          F::point(16, &ArcDimension::leader1).in(own),
          F::point(17, &ArcDimension::leader2).in(own)};
}
Fields<LargeRadialDimension> fieldsOf(const LargeRadialDimension*) {
  using F = Field<LargeRadialDimension>;
  const char* own = "AcDbRadialDimensionLarge";
  // Unlike the arc dimension, this kind maps 70 to the dimension type.
  return {F::text(2, &Dimension::blockName).in("AcDbDimension"),
          F::integer(70, &Dimension::type).in("AcDbDimension"),
          F::point(10, &Dimension::definitionPoint).in("AcDbDimension"),
          F::point(11, &Dimension::textMidpoint).in("AcDbDimension"),
          F::point(13, &LargeRadialDimension::chordPoint).in(own),
          F::point(14, &LargeRadialDimension::overrideCenter).in(own),
          F::point(15, &LargeRadialDimension::jogPoint).in(own)};
}

// Every data table passes through here, so a clash such as a field at 8 throws std::logic_error
// when that table is first built.
template <class T>
FieldTable<T> entityTable(Fields<T> fields) {
  // The reader tries the common groups first: a kind may not claim one of their codes.
  for (const auto& f : fields)
    if (commonFields().find(f.code))
      throw std::logic_error("field table: group code " + std::to_string(f.code) +
                             " is a common group");
  return FieldTable<T>(std::move(fields));
}

}  // namespace

// The groups every entity shares, all under AcDbEntity, built with afterFirst. 62 and 420 both map
// to color: 62 fills aci and 420 fills rgb, and an empty rgb removes 420.
const FieldTable<Entity>& commonFields() {
  using F = Field<Entity>;
  static const FieldTable<Entity> table(
      {F::text(8, &Entity::layer).in("AcDbEntity"),
       F::text(6, &Entity::linetype, "ByLayer").in("AcDbEntity"),
       F::colorIndex(62, &Entity::color, 256).in("AcDbEntity"),
       F::trueColor(420, &Entity::color).in("AcDbEntity"),
       F::integer(370, &Entity::lineweight, lw::kByLayer).in("AcDbEntity"),
       F::real(48, &Entity::linetypeScale, 1.0).in("AcDbEntity"),
       F::boolean(60, &Entity::invisible, 0).in("AcDbEntity")},
      true);
  return table;
}

// Checked against the common groups like every data table.
const FieldTable<PolylineVertex>& vertexFields() {
  using F = Field<PolylineVertex>;
  static const FieldTable<PolylineVertex> table = entityTable<PolylineVertex>(
      {F::point(10, &PolylineVertex::point), F::real(40, &PolylineVertex::startWidth, 0.0),
       F::real(41, &PolylineVertex::endWidth, 0.0), F::real(42, &PolylineVertex::bulge, 0.0),
       F::integer(70, &PolylineVertex::flags, 0)});
  return table;
}

// One static per kind, built on first call from the fieldsOf overload that a null pointer of the
// kind's type selects.
template <class Data>
const FieldTable<Data>& dataFields() {
  static const FieldTable<Data> table = entityTable(fieldsOf(static_cast<const Data*>(nullptr)));
  return table;
}

// Instantiates the table class and its accessor for each kind, since the template definitions
// exist only in this file.
#define VEL_ENTITY_FIELDS(T)    \
  template class FieldTable<T>; \
  template const FieldTable<T>& dataFields<T>();
VEL_ENTITY_FIELDS(Line)
VEL_ENTITY_FIELDS(Circle)
VEL_ENTITY_FIELDS(Arc)
VEL_ENTITY_FIELDS(Ellipse)
VEL_ENTITY_FIELDS(LwPolyline)
VEL_ENTITY_FIELDS(Polyline)
VEL_ENTITY_FIELDS(Spline)
VEL_ENTITY_FIELDS(SingleText)
VEL_ENTITY_FIELDS(Attrib)
VEL_ENTITY_FIELDS(AttDef)
VEL_ENTITY_FIELDS(MText)
VEL_ENTITY_FIELDS(Insert)
VEL_ENTITY_FIELDS(Solid)
VEL_ENTITY_FIELDS(Hatch)
VEL_ENTITY_FIELDS(Point)
VEL_ENTITY_FIELDS(Dimension)
VEL_ENTITY_FIELDS(Wipeout)
VEL_ENTITY_FIELDS(MLine)
VEL_ENTITY_FIELDS(ConstructionLine)
VEL_ENTITY_FIELDS(Face3d)
VEL_ENTITY_FIELDS(Leader)
VEL_ENTITY_FIELDS(Table)
VEL_ENTITY_FIELDS(Tolerance)
VEL_ENTITY_FIELDS(ArcDimension)
VEL_ENTITY_FIELDS(LargeRadialDimension)
#undef VEL_ENTITY_FIELDS
template class FieldTable<Entity>;
template class FieldTable<PolylineVertex>;
// Table records and block heads (record_fields.cpp).
template class FieldTable<Layer>;
template class FieldTable<TextStyle>;
template class FieldTable<Linetype>;
template class FieldTable<Block>;

}  // namespace vel::dxf
