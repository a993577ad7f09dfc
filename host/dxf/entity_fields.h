// One table of interpreted group codes per entity kind, walked by the reader (tag to field) and by
// the writer (field to tag of a modified entity), as ezdxf's attribute definitions serve loading
// and export alike. A field that is read is therefore also written back: mapping a code twice by
// hand once let a hatch's elevation be read and then dropped on save.
//
// Runs of repeated groups (polyline vertices, spline knots and points, MTEXT chunks, hatch paths
// and pattern lines) and the attributes following an INSERT are not fields; the reader and writer
// name them apart. Table records and block heads have tables of the same kind (record_fields.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "host/drawing/drawing.h"

namespace vel::dxf {

class RecordView;

enum class FieldKind {
  Text,           // std::string, escapes resolved
  Name,           // host::InternedName, escapes resolved (layer and linetype of every entity)
  Real,           // double
  OptionalReal,   // std::optional<double>: the tag is removed when empty
  Integer,        // int
  Count,          // int repeat count (of an arrayed INSERT): at least 1, refused when absurd
  Bool,           // bool: any non-zero integer; written as 1 or 0
  FlagBit,        // bool: one bit of an integer whose other bits stay as read
  Point,          // Vec3: x at the code, y and z at +10 and +20
  OptionalPoint,  // std::optional<Vec3>: set by any of its three tags, removed when empty
  ColorIndex,     // Color::aci
  OnColorIndex,   // Color::aci whose sign tells `on` (a layer's 62: negative while it is off)
  TrueColor,      // Color::rgb (0x00RRGGBB): the tag is removed when empty
};

// Where a field's value lives in T: a data member, or for an element of an array member (SOLID's
// corners) an accessor.
template <class T>
using FieldMember =
    std::variant<std::string T::*, host::InternedName T::*, double T::*, std::optional<double> T::*,
                 int T::*, bool T::*, host::Vec3 T::*, std::optional<host::Vec3> T::*,
                 host::Color T::*, host::Vec3& (*)(T&)>;

template <class T>
struct Field {
  int code = 0;
  FieldKind kind = FieldKind::Integer;
  FieldMember<T> member;
  // The value an absent tag stands for: a patch does not add a tag holding it. Without one the
  // tag is always written.
  std::optional<double> numberDefault;
  std::optional<std::string_view> textDefault;
  const char* subclass = nullptr;  // the subclass marker it follows; nullptr: the kind's own
  int occurrence = 1;              // 2: the second subclass of that name (TEXT's 73)
  int bit = 0;                     // FlagBit
  bool T::*on = nullptr;           // OnColorIndex

  // Member pointers of a base (TextData for Attrib) convert to T's, so shared groups are listed
  // once.
  static Field text(int code, std::string T::*m, std::optional<std::string_view> d = {}) {
    Field f = make(code, FieldKind::Text, m);
    f.textDefault = d;
    return f;
  }
  static Field text(int code, host::InternedName T::*m, std::optional<std::string_view> d = {}) {
    Field f = make(code, FieldKind::Name, m);
    f.textDefault = d;
    return f;
  }
  static Field real(int code, double T::*m, std::optional<double> d = {}) {
    return make(code, FieldKind::Real, m, d);
  }
  static Field optionalReal(int code, std::optional<double> T::*m) {
    return make(code, FieldKind::OptionalReal, m);
  }
  static Field integer(int code, int T::*m, std::optional<double> d = {}) {
    return make(code, FieldKind::Integer, m, d);
  }
  static Field count(int code, int T::*m, double d) { return make(code, FieldKind::Count, m, d); }
  static Field boolean(int code, bool T::*m, std::optional<double> d = {}) {
    return make(code, FieldKind::Bool, m, d);
  }
  static Field flagBit(int code, bool T::*m, int bit, std::optional<double> d = {}) {
    Field f = make(code, FieldKind::FlagBit, m, d);
    f.bit = bit;
    return f;
  }
  static Field point(int code, host::Vec3 T::*m) { return make(code, FieldKind::Point, m); }
  static Field point(int code, host::Vec3& (*at)(T&)) { return make(code, FieldKind::Point, at); }
  static Field optionalPoint(int code, std::optional<host::Vec3> T::*m) {
    return make(code, FieldKind::OptionalPoint, m);
  }
  static Field colorIndex(int code, host::Color T::*m, double d) {
    return make(code, FieldKind::ColorIndex, m, d);
  }
  static Field onColorIndex(int code, host::Color T::*m, bool T::*on) {
    Field f = make(code, FieldKind::OnColorIndex, m);
    f.on = on;
    return f;
  }
  static Field trueColor(int code, host::Color T::*m) {
    return make(code, FieldKind::TrueColor, m);
  }

  Field in(const char* name, int nth = 1) const {
    Field f = *this;
    f.subclass = name;
    f.occurrence = nth;
    return f;
  }

 private:
  static Field make(int code, FieldKind kind, FieldMember<T> m, std::optional<double> d = {}) {
    Field f;
    f.code = code;
    f.kind = kind;
    f.member = m;
    f.numberDefault = d;
    return f;
  }
};

// The fields of one kind, in the order a patch adds absent tags, with a lookup by group code for
// the read loop (a drawing of 100 MB holds some seven million tags).
template <class T>
class FieldTable {
 public:
  // Absent tags go at the end of their subclass, or with `afterFirst` right after the first
  // field's tag (the common groups follow the layer, where every version keeps them).
  explicit FieldTable(std::vector<Field<T>> fields, bool afterFirst = false);

  const Field<T>* find(std::int32_t code) const noexcept {
    auto c = static_cast<std::uint32_t>(code);
    return c < slot_.size() && slot_[c] ? &fields_[slot_[c] - 1] : nullptr;
  }
  const std::vector<Field<T>>& fields() const noexcept { return fields_; }

  // Sets the field tag i of `r` belongs to (found with find).
  void read(const RecordView& r, std::uint32_t i, const Field<T>& f, T& out) const;
  // Writes every field's value into the preserved tags of a modified object; `ownSubclass` is
  // where fields without a subclass of their own live.
  void patch(host::Tags& tags, const T& in, std::string_view ownSubclass) const;

 private:
  std::vector<Field<T>> fields_;
  bool afterFirst_;
  std::array<std::uint8_t, 512> slot_{};  // group code -> 1 + index into fields_, 0 for none
};

const FieldTable<host::Entity>& commonFields();
const FieldTable<host::PolylineVertex>& vertexFields();
// One table for each kind of EntityData but Unknown and MultiLeader (mleader_tags.h), defined
// beside the others.
template <class Data>
const FieldTable<Data>& dataFields();

}  // namespace vel::dxf
