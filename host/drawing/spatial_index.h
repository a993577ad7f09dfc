// A packed R-tree (sort-tile-recursive) over entity boxes: built once from a list, then asked
// for the entries whose boxes meet a window. Rebuilt when the entities change, never updated.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/drawing/geometry.h"

namespace vel::host {

class SpatialIndex {
 public:
  SpatialIndex() = default;
  // Over the boxes by id (an entity's place in its list); ids without a valid box are left out.
  explicit SpatialIndex(std::vector<std::optional<Box3>> boxes);

  // Ids of the boxes that touch the window, in ascending order.
  std::vector<std::uint32_t> query(const Box3& window) const;
  const std::optional<Box3>& box(std::uint32_t id) const { return boxes_[id]; }
  std::size_t size() const { return ids_.size(); }  // the ids indexed

 private:
  static constexpr std::size_t kFanout = 16;
  struct Node {
    Box3 box;
    std::uint32_t first = 0, count = 0;  // children in the level below (ids at level 0)
  };
  void queryNode(std::size_t level, const Node& n, const Box3& w,
                 std::vector<std::uint32_t>& out) const;

  // The leaves are ids into the boxes rather than copies of them: on a drawing of a million
  // entities a second copy of every box would cost some 50 MB.
  std::vector<std::optional<Box3>> boxes_;
  std::vector<std::uint32_t> ids_;         // in tile order
  std::vector<std::vector<Node>> levels_;  // levels_[0] groups ids; the last is the root level
};

}  // namespace vel::host
