// The header variables (AcDb:Header) the model interprets, as DXF $NAME groups. The section is
// one long bit stream in a fixed, version-dependent order, so reading $INSUNITS means walking
// past a few hundred variables the model has no use for.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/dwg/dxf_groups.h"
#include "host/dwg/object_context.h"

namespace vel::dwg {

using HeaderVariables = std::vector<std::pair<std::string, DxfGroups>>;

// `section` starts with the 16-byte start sentinel or right after it. Throws BitOverrun when the
// data ends early.
HeaderVariables readHeaderVariables(std::string_view section, const DwgFormat& format,
                                    int maintenance);

}  // namespace vel::dwg
