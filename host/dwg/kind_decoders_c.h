// Decoders of the hatch, multiline, raster/wipeout, multileader and table families;
// object_kinds.cpp lists them.
#pragma once

#include "host/dwg/object_context.h"

namespace vel::dwg {

// hatch_entity.cpp
void decodeHatch(ObjectContext& c);
// mline_entities.cpp
void decodeMLine(ObjectContext& c);
void decodeMLineStyle(ObjectContext& c);
// image_entities.cpp: IMAGE and WIPEOUT share their layout, as do their definitions.
void decodeImage(ObjectContext& c);
void decodeWipeout(ObjectContext& c);
void decodeImageDefinition(ObjectContext& c);
void decodeImageDefinitionReactor(ObjectContext& c);
void decodeWipeoutVariables(ObjectContext& c);

// multileader_entity.cpp
void decodeMultiLeader(ObjectContext& c);
// dynamic_block_objects.cpp
void decodeBlockRepresentation(ObjectContext& c);
// table_entity.cpp
void decodeTable(ObjectContext& c);

// The next colour as the 90-93 groups of a multileader show it in DXF: 0xC0000000 by layer,
// 0xC1000000 by block, 0xC2rrggbb a true colour, 0xC30000ii an index.
std::uint32_t readRawColor(ObjectContext& c);

// A count the file states, refused when the object's remaining bits could not hold that many
// items of at least `minBitsEach` bits: a damaged count then stops the object, not the reader.
std::size_t checkedCount(std::int64_t count, const BitReader& from, std::size_t minBitsEach);

}  // namespace vel::dwg
