// Decoding one object of the object data: split its bits into the data, string and handle
// streams, read the parts every object and every entity share, then hand the rest to the
// decoder of its kind. Damage inside one object never stops the drawing: it comes back as an
// outcome without an object, with what went wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dwg/decoded_object.h"
#include "host/dwg/dwg_classes.h"
#include "host/dwg/object_context.h"

namespace vel::dwg {

struct ObjectSource {
  std::string_view objects;  // the object data the map's offsets point into
  DwgFormat format;
  const std::vector<DwgClass>* classes = nullptr;
};

struct ObjectOutcome {
  std::optional<DecodedObject> object;
  std::string kind;     // the DXF name, or "type N" for a number nothing names
  std::string problem;  // empty when the kind simply has no decoder
  // An entity of a kind without a decoder: its common part only (layer, owner, R2000 links),
  // never written out, but R2000 blocks are chained through it.
  std::optional<DecodedObject> skeleton;
};

ObjectOutcome decodeObjectAt(const ObjectSource& source, std::uint64_t handle, std::int64_t offset);

// The groups every entity shares (layer, linetype, colour, lineweight ...) read from the data
// and handle streams of an entity whose own handle and extended data are read already.
void readCommonEntity(ObjectContext& c);
// The same for other objects: owner, reactors and extension dictionary.
void readCommonObject(ObjectContext& c);
// Extended data (EED) from the data stream into 1001/1000-1071 groups.
void readExtendedData(ObjectContext& c);

}  // namespace vel::dwg
