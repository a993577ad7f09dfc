// Opening a drawing file of either kind the host reads: what its first bytes say decides between
// the DWG and the DXF reader, never the file name (users rename files).
#pragma once

#include <string>

#include "host/drawing/drawing.h"

namespace vel::dwg {

host::Drawing readDrawingFile(const std::string& utf8Path);

}  // namespace vel::dwg
