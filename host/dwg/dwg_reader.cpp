#include "host/dwg/dwg_reader.h"

#include "host/dxf/dxf_failure.h"

namespace vel::dwg {

host::Drawing readDwg(std::string /*bytes*/, const std::string& fileName) {
  dxf::failAt(fileName, 0, u"DWG files are not read yet: save it as DXF");
}

}  // namespace vel::dwg
