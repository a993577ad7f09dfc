// The tag list a modified or new object is written from: its preserved tags with the model's
// interpreted values patched in, or, for an object the host created, tags built from its fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/drawing/drawing.h"

namespace vel::dxf {

struct WriteContext {
  bool r2000 = true;        // subclass markers and owners (AC1015 and later)
  host::Handle owner = 0;   // the block record the entity belongs to
  bool paperSpace = false;  // written in ENTITIES with 67 = 1
};

host::Tags entityTags(const host::Entity& e, host::Handle handle, const WriteContext& ctx);
host::Tags vertexTags(const host::PolylineVertex& v, host::Handle handle, const WriteContext& ctx);
host::Tags seqEndTags(const host::Preserved& s, host::Handle handle, const WriteContext& ctx);

// A table record as read, patched when modified; one the host created is built with `handle`,
// its table's handle as owner, and its subclasses.
host::Tags layerTags(const host::Layer& l, host::Handle handle, host::Handle table,
                     const WriteContext& ctx);
host::Tags styleTags(const host::TextStyle& s, host::Handle handle, host::Handle table,
                     const WriteContext& ctx);
host::Tags linetypeTags(const host::Linetype& l, host::Handle handle, host::Handle table,
                        const WriteContext& ctx);
// The TABLE head of a table the host created, counting `records`.
host::Tags tableHeadTags(std::string_view name, host::Handle handle, std::size_t records,
                         const WriteContext& ctx);
host::Tags blockTags(const host::Block& b, host::Handle handle, const WriteContext& ctx);
host::Tags endBlockTags(const host::Block& b, host::Handle handle, const WriteContext& ctx);
host::Tags blockRecordTags(const host::Block& b, host::Handle handle, host::Handle table);
host::Tags layoutTags(const host::Layout& l);

}  // namespace vel::dxf
