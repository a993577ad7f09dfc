#include "host/dxf/values.h"

#include <charconv>
#include <cmath>
#include <string>

#include "host/dxf/dxf_failure.h"
#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  return s;
}

[[noreturn]] void refuse(const TagStream& s, const RawTag& t, std::u16string_view what) {
  std::string v(s.value(t).substr(0, 40));
  failAt(s.fileName(), s.lineOf(t) + 1,
         u"组码 " + fromUtf8(std::to_string(t.code)) + u" 的值 “" + fromUtf8(v) + u"” 不是" +
             Text(what));
}

// The syntax of a number without converting it: checking every numeric tag of a file this way
// costs a fraction of a conversion; the values the reader interprets are converted (and their
// range checked) when they are read.
bool looksNumeric(std::string_view s, bool real) {
  s = trim(s);
  size_t i = 0, n = s.size();
  if (i < n && s[i] == '-') ++i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (real && i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (real && i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == n;
}

}  // namespace

ValueKind kindOf(std::int32_t c) noexcept {
  if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
      (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059))
    return ValueKind::Real;
  if ((c >= 60 && c <= 99) || (c >= 160 && c <= 179) || (c >= 270 && c <= 299) ||
      (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 420 && c <= 429) ||
      (c >= 440 && c <= 459) || (c >= 1060 && c <= 1071))
    return ValueKind::Integer;
  return ValueKind::Text;
}

std::optional<double> parseReal(std::string_view s) noexcept {
  s = trim(s);
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::optional<std::int64_t> parseInteger(std::string_view s) noexcept {
  s = trim(s);
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

namespace {
std::optional<std::int64_t> wholeNumber(std::string_view s) noexcept {
  if (auto v = parseInteger(s)) return *v;
  // Some writers put "1.0" where an integer belongs; accept a whole real, as other readers do.
  if (auto r = parseReal(s); r && std::trunc(*r) == *r && std::fabs(*r) < 9.2e18)
    return static_cast<std::int64_t>(*r);
  return std::nullopt;
}
}  // namespace

double realOf(const TagStream& s, const RawTag& t) {
  if (auto v = parseReal(s.value(t))) return *v;
  refuse(s, t, u"数值");
}

std::int64_t integerOf(const TagStream& s, const RawTag& t) {
  if (auto v = wholeNumber(s.value(t))) return *v;
  refuse(s, t, u"整数");
}

double realAt(const TagStream& s, std::size_t i) {
  return realOf(s, s[i]);
}

std::int64_t integerAt(const TagStream& s, std::size_t i) {
  return integerOf(s, s[i]);
}

bool numberParses(std::int32_t code, std::string_view value) noexcept {
  ValueKind k = kindOf(code);
  // Integers written as whole reals ("1.0") pass the syntax check, as integerOf accepts them.
  if (k == ValueKind::Text || looksNumeric(value, true)) return true;
  return k == ValueKind::Real ? parseReal(value).has_value() : wholeNumber(value).has_value();
}

void refuseNumber(const TagStream& s, const RawTag& t) {
  if (kindOf(t.code) == ValueKind::Real) refuse(s, t, u"数值");
  refuse(s, t, u"整数");
}

void checkNumbers(const TagStream& s) {
  for (const RawTag& t : s.tags())
    if (!numberParses(t.code, s.value(t))) refuseNumber(s, t);
}

}  // namespace vel::dxf
