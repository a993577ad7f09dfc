// The link step after loading: block records and layouts joined to their blocks, the original
// names of dynamic blocks, and the refusal of blocks that insert themselves (directly or through
// others), which would make every drawing walk endless.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/drawing/drawing.h"
#include "host/dxf/tags.h"

namespace vel::dxf {

// Where each INSERT started in the file (its 0 tag), so a loop can be reported at its line.
using InsertTags = std::unordered_map<const host::Entity*, std::uint32_t>;

void linkBlocks(host::Drawing& d, const InsertTags& inserts, const TagStream& file);

}  // namespace vel::dxf
