// Writing tags in the layout DXF writers use: the group code right-aligned in three columns, the
// value on the next line, the file's own line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vel/automation.h"

namespace vel::dxf {

class TagWriter {
 public:
  explicit TagWriter(bool crlf) : eol_(crlf ? "\r\n" : "\n") {}
  void tag(std::int32_t code, std::string_view value);
  std::string& bytes() noexcept { return out_; }

 private:
  std::string_view eol_;
  std::string out_;
};

// The shortest text that reads back as exactly this double.
std::string formatReal(double v);

}  // namespace vel::dxf
