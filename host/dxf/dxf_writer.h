// Writing the model back as DXF in the version it was read ($ACADVER) and its encoding: objects
// nobody changed go out tag for tag as read; changed ones with their interpreted values patched
// in; new ones built from their fields, with handles above $HANDSEED, which moves on.
#pragma once

#include <string>

#include "host/drawing/drawing.h"

namespace vel::dxf {

std::string writeDxf(const host::Drawing& d);
// Through a temporary file beside the target, renamed into place.
void writeDxfFile(const host::Drawing& d, const std::string& utf8Path);

}  // namespace vel::dxf
