// Reading a DXF drawing into the host's model: load every section, then link (block records,
// layouts, effective names of dynamic blocks), then check what the host could not survive
// (blocks inserting themselves). Either a whole drawing comes back or a Failure naming the file
// and line.
#pragma once

#include <string>

#include "host/drawing/drawing.h"

namespace vel::dxf {

// fileName only names the drawing in failures.
host::Drawing readDxf(std::string bytes, const std::string& fileName);
host::Drawing readDxfFile(const std::string& utf8Path);

}  // namespace vel::dxf
