/*
 * Reads the whole file into memory, sends at most its first 64 bytes to the file-start check, and
 * hands the bytes to the DWG reader when that check says DWG and to the DXF reader otherwise.
 */
#include "host/dwg/drawing_file.h"

#include <algorithm>
#include <filesystem>

#include "host/dwg/dwg_reader.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/file_start.h"
#include "vel/platform/atomic_file.h"

namespace vel::dwg {

host::Drawing readDrawingFile(const std::string& utf8Path) {
  std::string bytes = readWholeFile(std::filesystem::path(utf8Path));
  // A file shorter than 64 bytes is classified by the bytes it has.
  std::string_view head(bytes.data(), std::min<std::size_t>(bytes.size(), 64));
  if (dxf::classifyFileStart(head).kind == dxf::FileStartKind::kDwg)
    return readDwg(std::move(bytes), utf8Path);
  return dxf::readDxf(std::move(bytes), utf8Path);
}

}  // namespace vel::dwg
