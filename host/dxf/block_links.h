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

// Where each INSERT's 0 tag stands in the file's bytes (its value's first byte), so that a loop
// can be reported at its line without keeping the file's tags.
using InsertTags = std::unordered_map<const host::Entity*, std::uint32_t>;

// What the reader read of each BLOCK_RECORD through its field table (record_fields.h), by
// handle; the records themselves stay whole in the drawing's BLOCK_RECORD table until linked.
using BlockRecordFields = std::unordered_map<host::Handle, host::Block>;

// `file` gives the failure its file name and, from the bytes, the line.
void linkBlocks(host::Drawing& d, const InsertTags& inserts, const BlockRecordFields& records,
                const TagStream& file);

}  // namespace vel::dxf
