#include "host/dxf/tag_writer.h"

#include <charconv>

namespace vel::dxf {

void TagWriter::tag(std::int32_t code, std::string_view value) {
  char buf[16];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, code);
  for (auto w = p - buf; w < 3; ++w) out_ += ' ';
  out_.append(buf, p);
  out_ += eol_;
  out_ += value;
  out_ += eol_;
}

std::string formatReal(double v) {
  if (v == 0) return "0.0";  // also turns -0 into 0
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, p);
  // Readers that expect a real want a dot or an exponent.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

}  // namespace vel::dxf
