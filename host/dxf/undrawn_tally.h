// What a plot of a drawing cannot draw: entities of kinds the host does not know (3D solids,
// regions, proxies), kept whole for saving but never plotted. The user hears of them once per
// drawing instead of finding them missing on the sheet.
#pragma once

#include <optional>
#include <string>

#include "host/drawing/drawing.h"

namespace vel::dxf {

// "3 entities not drawn (2 3DSOLID, 1 REGION)" for the unknown entities in model and paper space
// and in the blocks they show (each block counted once, however often it is inserted); none when
// every entity there can be drawn. Viewports are not drawings' content and do not count.
std::optional<std::string> undrawnEntitiesWarning(const host::Drawing& d);

}  // namespace vel::dxf
