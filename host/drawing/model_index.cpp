#include "host/drawing/model_index.h"

#include <utility>

#include "host/drawing/entity_bounds.h"

namespace vel::host {

ModelIndex buildModelIndex(const Drawing& drawing, std::uint64_t revision) {
  ModelIndex fresh;
  fresh.revision = revision;
  std::vector<std::optional<Box3>> boxes;
  if (BlockPtr ms = modelSpace(drawing)) {
    // Sized once: a million entities' boxes grown by doubling would copy them over and over and,
    // at each step, hold the old and the new array at once.
    fresh.entities.reserve(ms->entities.size());
    boxes.reserve(ms->entities.size());
    for (const auto& e : ms->entities) {
      auto box = entityBounds(drawing, *e, fontTextMeasurer());
      if (box && !isConstructionLine(*e)) fresh.extents.merge(*box);
      fresh.entities.push_back(e);
      boxes.push_back(box);
    }
  }
  fresh.index = SpatialIndex(std::move(boxes));
  return fresh;
}

EntityPtr HandleIndex::find(const Drawing& drawing, std::uint64_t revision, Handle handle) {
  if (revision != revision_) {
    entities_.clear();
    if (BlockPtr ms = modelSpace(drawing))
      for (const auto& e : ms->entities)
        if (e->handle != 0) entities_.emplace(e->handle, e);  // the first of a duplicate wins
    revision_ = revision;
  }
  auto it = entities_.find(handle);
  return it == entities_.end() ? nullptr : it->second;
}

}  // namespace vel::host
