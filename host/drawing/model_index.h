// Model space prepared for queries: each entity's box with a spatial index over them, and the
// entities by handle. Both are built from the drawing on demand; whoever holds them rebuilds them
// whenever the drawing changes.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/drawing/spatial_index.h"

namespace vel::host {

struct ModelIndex {
  std::uint64_t revision = ~0ull;  // the drawing revision it was built at
  std::vector<EntityPtr> entities;
  SpatialIndex index;  // over the entities' boxes, which it holds (index.box(id))
  Box3 extents;
};

// Boxes every model-space entity (texts measured in the plot font), which costs as much as
// reading the drawing did; built once per revision.
ModelIndex buildModelIndex(const Drawing& drawing, std::uint64_t revision);

// Model-space entities by handle. Cheap to build (no geometry), so a drafting tool that looks up
// entities between edits does not pay for the boxes.
class HandleIndex {
 public:
  // Null when model space holds no entity of that handle.
  EntityPtr find(const Drawing& drawing, std::uint64_t revision, Handle handle);

 private:
  std::uint64_t revision_ = ~0ull;
  std::unordered_map<Handle, EntityPtr> entities_;
};

}  // namespace vel::host
