// Writing a moved or scaled hatch's boundary paths and pattern lines back into its preserved
// tags. The host never adds or removes a path, an edge or a pattern line, so the tags keep their
// structure and only the coordinates and lengths the model holds change, in place: what the
// model does not read (edge flags, spline knots, source handles, seed points) stays as it was.
#pragma once

#include "host/drawing/drawing.h"

namespace vel::dxf {

void patchHatchPaths(host::Tags& tags, const host::Hatch& hatch);

}  // namespace vel::dxf
