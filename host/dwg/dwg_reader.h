// Reading a DWG drawing (R2000 to R2018) into the host's model. Each object is decoded into the
// records the CAD program writes for it in DXF, and the DXF reader builds the model from them, so
// one code builds every drawing and a drawing read from DWG saves as DXF without losing anything.
// A file that cannot be read whole comes back as a Failure naming the file and what is wrong.
#pragma once

#include <string>

#include "host/drawing/drawing.h"

namespace vel::dwg {

// fileName only names the drawing in failures.
host::Drawing readDwg(std::string bytes, const std::string& fileName);

}  // namespace vel::dwg
