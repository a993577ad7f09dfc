// The object map (AcDb:Handles): where each object starts in the object data. It is stored as
// runs of at most 2032 bytes, each with a big-endian size in front and a CRC behind, holding
// pairs of modular-char deltas (handle, offset) from the previous pair.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

namespace vel::dwg {

// handle → offset of the object in the objects section (R2004+) or file (R2000).
using ObjectMap = std::map<std::uint64_t, std::int64_t>;

// Throws BitOverrun for runs that pass the end of the section.
ObjectMap readObjectMap(std::string_view section);

}  // namespace vel::dwg
