#include "host/dxf/section_scan.h"

#include <memory>

#include "host/dxf/values.h"

namespace vel::dxf {
namespace {

// Where the walk stands in the section structure, as DxfFile reads it.
enum class At { Between, Name, Body, Broken };

}  // namespace

SectionScan scanSections(std::string bytes, std::string fileName, std::string_view unkeptSection) {
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  std::string_view data(*shared);
  SectionScan scan;
  std::vector<RawTag> kept;
  std::uint32_t count = 0;
  TagCursor cursor = TagCursor::atStart(data, fileName);
  At at = At::Between;
  bool keepBody = true;
  std::optional<UnkeptBody> open;  // the body being left out
  RawTag lastUnkept;
  RawTag t;
  for (std::uint32_t codeLine = cursor.position(); cursor.next(t); codeLine = cursor.position()) {
    ++count;
    std::string_view value = data.substr(t.offset, t.length);
    if (!scan.badNumber && !numberParses(t.code, value)) scan.badNumber = t;
    switch (at) {
      case At::Between:
        if (t.code == 0 && value == "SECTION")
          at = At::Name;
        else if (t.code != 999)
          at = At::Broken;
        break;
      case At::Name:
        at = t.code == 2 ? At::Body : At::Broken;
        keepBody = at != At::Body || value != unkeptSection;
        break;
      case At::Body:
        if (t.code == 0 && (value == "ENDSEC" || value == "EOF")) {
          if (open) {
            open->bytes.end = codeLine;
            scan.unkept.push_back(*open);
            open.reset();
          }
          at = At::Between;
        } else if (!keepBody) {
          if (!open) open = UnkeptBody{static_cast<std::uint32_t>(kept.size()), {codeLine, 0}};
          lastUnkept = t;
          continue;
        }
        break;
      case At::Broken:
        break;
    }
    kept.push_back(t);
  }
  // A body the data ends in is refused as unterminated at its last tag, which must be there.
  if (open) kept.push_back(lastUnkept);
  scan.stream = TagStream(std::move(shared), std::move(fileName), std::move(kept), count);
  return scan;
}

}  // namespace vel::dxf
