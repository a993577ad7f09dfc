// A packed R-tree (sort-tile-recursive) over entity boxes: built once from a list, then asked
// for the entries whose boxes meet a window. Rebuilt when the entities change, never updated.
#pragma once

#include <cstdint>
#include <vector>

#include "host/drawing/geometry.h"

namespace vel::host {

class SpatialIndex {
 public:
  struct Entry {
    Box3 box;
    std::uint32_t id = 0;  // the caller's index
  };

  SpatialIndex() = default;
  explicit SpatialIndex(std::vector<Entry> entries);

  // Ids of the entries whose boxes touch the window, in ascending order.
  std::vector<std::uint32_t> query(const Box3& window) const;
  std::size_t size() const { return count_; }

 private:
  static constexpr std::size_t kFanout = 16;
  struct Node {
    Box3 box;
    std::uint32_t first = 0, count = 0;  // children in the level below (entries at level 0)
  };
  void queryNode(std::size_t level, const Node& n, const Box3& w,
                 std::vector<std::uint32_t>& out) const;

  std::vector<Entry> entries_;
  std::vector<std::vector<Node>> levels_;  // levels_[0] groups entries; the last is the root level
  std::size_t count_ = 0;
};

}  // namespace vel::host
