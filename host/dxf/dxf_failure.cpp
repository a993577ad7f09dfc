/*
 * Builds the refusal text from the file name, the line when it is nonzero, and the reason, then
 * throws a Failure with kNotADrawing.
 */
#include "host/dxf/dxf_failure.h"

#include <string>

#include "vel/host.h"
#include "vel/platform/text.h"

namespace vel::dxf {

void failAt(std::string_view fileName, std::uint32_t line, std::u16string_view what) {
  Text d = u"图形文件 “" + fromUtf8(fileName) + u"”";
  if (line != 0) d += u" 第 " + fromUtf8(std::to_string(line)) + u" 行";
  d += u": ";
  d += what;
  throw Failure(acad::herr::kNotADrawing, std::move(d));
}

}  // namespace vel::dxf
