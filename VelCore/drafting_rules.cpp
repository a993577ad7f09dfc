#include "VelCore/drafting_rules.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "vel/platform/text.h"

namespace vel::core {

std::optional<AlignMode> parseAlignMode(const Text& text) {
  static const std::pair<const char16_t*, AlignMode> modes[] = {
      {u"左对齐", AlignMode::Left},      {u"水平居中", AlignMode::HCenter},
      {u"右对齐", AlignMode::Right},     {u"顶对齐", AlignMode::Top},
      {u"垂直居中", AlignMode::VCenter}, {u"底对齐", AlignMode::Bottom},
  };
  for (const auto& [name, mode] : modes)
    if (text == name) return mode;
  return std::nullopt;
}

bool isCentreMode(AlignMode mode) {
  return mode == AlignMode::HCenter || mode == AlignMode::VCenter;
}

Point3 alignBasePoint(AlignMode mode, const Point3& lo, const Point3& hi, const Point3& p,
                      double dx, double dy) {
  switch (mode) {
    case AlignMode::Left:
      return {lo[0] - dx, p[1] - dy, lo[2]};
    case AlignMode::HCenter:
      return {(lo[0] + hi[0]) / 2, p[1], lo[2]};
    case AlignMode::Right:
      return {hi[0] - dx, p[1] - dy, hi[2]};
    case AlignMode::Top:
      return {p[0] - dx, hi[1] - dy, hi[2]};
    case AlignMode::VCenter:
      return {p[0], (lo[1] + hi[1]) / 2, lo[2]};
    case AlignMode::Bottom:
      return {p[0] - dx, lo[1] - dy, lo[2]};
  }
  return p;
}

bool withinDrawing(const Point3& p) {
  for (double v : p)
    if (!std::isfinite(v) || std::fabs(v) > kLargestCoordinate) return false;
  return true;
}

bool moveStaysWithinDrawing(const Point3& lo, const Point3& hi, const Point3& from,
                            const Point3& to) {
  Point3 d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  if (!withinDrawing(d)) return false;
  return withinDrawing({lo[0] + d[0], lo[1] + d[1], lo[2] + d[2]}) &&
         withinDrawing({hi[0] + d[0], hi[1] + d[1], hi[2] + d[2]});
}

Point3 midpoint(const Point3& a, const Point3& b) {
  return {a[0] + (b[0] - a[0]) / 2, a[1] + (b[1] - a[1]) / 2, a[2]};
}

double distributedCoordinate(double first, double last, long i, long n) {
  double step = (last - first) / static_cast<double>(n - 1);
  return first + static_cast<double>(i - 1) * step;
}

std::optional<Text> numberedText(const Text& fixed, long counter, bool prefixMode) {
  Text number = fromUtf8(std::to_string(counter));
  if (!prefixMode) return number + fixed;
  if (counter != 0) return fixed + number;
  if (!fixed.empty() && fixed.back() == u'-') return fixed.substr(0, fixed.size() - 1);
  return std::nullopt;
}

std::optional<Text> markedText(long position, const Text& fixed1, const Text& fixed2,
                               const Text& fixed3, long i, long n) {
  auto nonEmpty = [](const Text& t) { return t.empty() ? std::nullopt : std::optional<Text>(t); };
  switch (position) {
    case 0:
      return nonEmpty(fixed1);
    case 1:
      return nonEmpty(fixed2);
    case 2:
      return nonEmpty(fixed3);
    case 3:
      return fromUtf8(std::to_string(i));
    case 4:
      return fromUtf8(std::to_string(n));
    case 5:
      return fromUtf8(std::to_string(i) + "/" + std::to_string(n));
    default:
      return std::nullopt;
  }
}

namespace {

// The ASCII number at the start of the text (after blanks), in the C locale's syntax.
std::string numberPrefix(const Text& text) {
  std::string ascii;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  for (; i < text.size() && text[i] < 0x80; ++i) ascii += static_cast<char>(text[i]);
  return ascii;
}

}  // namespace

double leadingNumber(const Text& text) {
  std::string ascii = numberPrefix(text);
  // Val reads decimal numbers only: no "inf", "nan" or hexadecimal floats.
  std::size_t end = 0;
  if (end < ascii.size() && (ascii[end] == '+' || ascii[end] == '-')) ++end;
  std::size_t digits = end;
  while (end < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[end]))) ++end;
  if (end < ascii.size() && ascii[end] == '.') ++end;
  while (end < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[end]))) ++end;
  if (end == digits || (end == digits + 1 && ascii[digits] == '.')) return 0;
  if (end < ascii.size() && (ascii[end] == 'e' || ascii[end] == 'E')) {
    std::size_t exp = end + 1;
    if (exp < ascii.size() && (ascii[exp] == '+' || ascii[exp] == '-')) ++exp;
    if (exp < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[exp]))) {
      end = exp;
      while (end < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[end]))) ++end;
    }
  }
  double value = std::strtod(ascii.substr(0, end).c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

Integer wholeNumber(const Text& text) {
  std::string ascii = toUtf8(trimSpaces(text));
  if (ascii.find_first_not_of("0123456789+-.eE") != std::string::npos)
    throw Failure(err::kTypeMismatch);
  char* end = nullptr;
  errno = 0;
  double value = ascii.empty() ? 0 : std::strtod(ascii.c_str(), &end);
  if (ascii.empty() || end != ascii.c_str() + ascii.size() || !std::isfinite(value))
    throw Failure(err::kTypeMismatch);
  double rounded = std::nearbyint(value);  // the default rounding mode: half to even
  if (rounded < -32768 || rounded > 32767) throw Failure(err::kOverflow);
  return static_cast<Integer>(rounded);
}

}  // namespace vel::core
