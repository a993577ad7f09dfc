#include "host/dwg/dwg_reader.h"

#include <charconv>

#include "host/dwg/dwg_sections.h"
#include "host/dwg/dwg_to_dxf.h"
#include "host/dxf/dxf_failure.h"
#include "host/dxf/dxf_reader.h"
#include "vel/platform/text.h"

namespace vel::dwg {

host::Drawing readDwg(std::string bytes, const std::string& fileName) {
  DwgSections sections = readDwgSections(bytes, fileName);
  // R14 objects differ from R2000 on in many fields; its container is read, its objects not.
  if (sections.version == DwgVersion::kR14)
    dxf::failAt(fileName, 0, u"R14 的 DWG 文件暂不支持：请另存为 R2000 或更新的版本");
  DwgParts parts;
  std::string_view digits = std::string_view(sections.magic).substr(2);
  std::from_chars(digits.data(), digits.data() + digits.size(), parts.format.version);
  parts.maintenance = sections.maintenanceVersion;
  parts.codePage = sections.codePage;
  parts.header = sections.header;
  parts.classes = sections.classes;
  parts.handles = sections.handles;
  parts.objects = std::string_view(sections.objects).substr(sections.objectsBase);
  DxfFromDwg dxf;
  try {
    dxf = convertToDxf(parts);
  } catch (const BitOverrun& e) {
    dxf::failAt(fileName, 0, u"DWG 文件已损坏：" + fromUtf8(e.what()));
  }
  // The file's bytes and sections are not needed by the DXF reader: give their memory back.
  bytes = std::string();
  sections = DwgSections();
  host::Drawing d = dxf::readDxf(std::move(dxf.text), fileName);
  d.warnings.insert(d.warnings.end(), dxf.warnings.begin(), dxf.warnings.end());
  return d;
}

}  // namespace vel::dwg
