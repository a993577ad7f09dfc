/*
 * Builds a DxfGroups list with one DxfGroup per DXF group. Integers and reals become text as they
 * are added. Handle and name groups keep only the target handle and empty text until the drawing
 * is written. Points and the extrusion expand into one group per coordinate, with codes stepping
 * by ten.
 */
#include "host/dwg/dxf_groups.h"

#include <charconv>

namespace vel::dwg {

std::string formatReal(double value) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  // Example: 3.0 prints as "3" and gains ".0", while "1e+20", "nan" and "inf" are left as they
  // are.
  std::string s(buf, res.ptr);
  // The DXF reader and other readers expect a decimal point on reals.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

void DxfGroups::text(int code, std::string_view value) {
  groups_.push_back({code, DxfGroup::Value::Text, std::string(value), 0});
}

void DxfGroups::integer(int code, std::int64_t value) {
  text(code, std::to_string(value));
}

void DxfGroups::real(int code, double value) {
  text(code, formatReal(value));
}

void DxfGroups::point(int base, Point2 p) {
  real(base, p.x);
  real(base + 10, p.y);
}

void DxfGroups::point(int base, Point3 p) {
  real(base, p.x);
  real(base + 10, p.y);
  real(base + 20, p.z);
}

void DxfGroups::handle(int code, std::uint64_t target) {
  groups_.push_back({code, DxfGroup::Value::HandleOf, {}, target});
}

void DxfGroups::nameOf(int code, std::uint64_t target) {
  groups_.push_back({code, DxfGroup::Value::NameOf, {}, target});
}

void DxfGroups::extrusion(Point3 p) {
  if (p.x == 0 && p.y == 0 && p.z == 1) return;
  point(210, p);
}

}  // namespace vel::dwg
