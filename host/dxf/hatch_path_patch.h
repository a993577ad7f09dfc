// Writing a moved or scaled hatch's boundary paths back into its preserved tags. The host never
// adds or removes a path or an edge, so the tags keep their structure and only the coordinates
// the model holds change, in place: what the model does not read (edge flags, spline knots,
// source handles) stays as it was.
#pragma once

#include "host/drawing/drawing.h"

namespace vel::dxf {

void patchHatchPaths(host::Tags& tags, const host::Hatch& hatch);

}  // namespace vel::dxf
