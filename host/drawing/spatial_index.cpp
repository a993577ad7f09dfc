/*
 * Builds the tree bottom-up. The valid ids are ordered into tiles, then each level groups kFanout
 * consecutive entries of the level below until one node remains. A node holds only a box and a
 * [first, first + count) range into the level below, or into ids_ at level 0, so the tree stores
 * no pointers. A query descends from the root level, skips every node whose box misses the window,
 * and tests each leaf's own box.
 */
#include "host/drawing/spatial_index.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vel::host {
namespace {

double cx(const Box3& b) {
  return (b.min.x + b.max.x) / 2;
}
double cy(const Box3& b) {
  return (b.min.y + b.max.y) / 2;
}

// Orders items into tiles: vertical slices by x, each slice sorted by y, so that consecutive
// runs of kFanout items are compact.
template <class T, class BoxOf>
void sortTileRecursive(std::vector<T>& items, std::size_t fanout, BoxOf boxOf) {
  // Example: 1000 items at fanout 16 make 63 groups and so 8 slices of 128 items. After sorting by
  // x, and then each slice by y, consecutive runs of 16 cover small, nearby areas.
  std::size_t groups = (items.size() + fanout - 1) / fanout;
  std::size_t slices = static_cast<std::size_t>(std::ceil(std::sqrt(double(groups))));
  std::size_t perSlice = slices * fanout;
  std::sort(items.begin(), items.end(),
            [&](const T& l, const T& r) { return cx(boxOf(l)) < cx(boxOf(r)); });
  for (std::size_t s = 0; s < items.size(); s += perSlice) {
    auto end = items.begin() + std::min(items.size(), s + perSlice);
    std::sort(items.begin() + s, end,
              [&](const T& l, const T& r) { return cy(boxOf(l)) < cy(boxOf(r)); });
  }
}

}  // namespace

SpatialIndex::SpatialIndex(std::vector<std::optional<Box3>> boxes) : boxes_(std::move(boxes)) {
  // Missing and invalid boxes are left out here, so the tree and size() count only the rest, while
  // box(id) still answers for every id.
  for (std::uint32_t id = 0; id < boxes_.size(); ++id)
    if (boxes_[id] && boxes_[id]->valid()) ids_.push_back(id);
  ids_.shrink_to_fit();
  if (ids_.empty()) return;
  sortTileRecursive(ids_, kFanout, [&](std::uint32_t id) -> const Box3& { return *boxes_[id]; });
  // below is the number of entries in the level under the one being built: first the ids, then the
  // previous level's nodes.
  std::size_t below = ids_.size();
  auto boxBelow = [&](std::size_t level, std::size_t i) -> const Box3& {
    return level == 0 ? *boxes_[ids_[i]] : levels_[level - 1][i].box;
  };
  // Example: 1000 ids give 63 level-0 nodes, then 4 nodes, then a single root node. A single id
  // gives one level holding one node.
  for (std::size_t level = 0;; ++level) {
    std::vector<Node> nodes;
    nodes.reserve((below + kFanout - 1) / kFanout);
    for (std::size_t i = 0; i < below; i += kFanout) {
      Node n;
      n.first = static_cast<std::uint32_t>(i);
      // The last node takes what is left, which is fewer than kFanout entries when the count is
      // not a multiple of it.
      n.count = static_cast<std::uint32_t>(std::min(kFanout, below - i));
      for (std::size_t k = i; k < i + n.count; ++k) n.box.merge(boxBelow(level, k));
      nodes.push_back(n);
    }
    levels_.push_back(std::move(nodes));
    below = levels_.back().size();
    if (below == 1) break;
  }
}

void SpatialIndex::queryNode(std::size_t level, const Node& n, const Box3& w,
                             std::vector<std::uint32_t>& out) const {
  // A node whose box misses the window prunes its whole subtree.
  if (!n.box.intersects(w)) return;
  for (std::uint32_t k = n.first; k < n.first + n.count; ++k) {
    if (level == 0) {
      if (boxes_[ids_[k]]->intersects(w)) out.push_back(ids_[k]);
    } else {
      queryNode(level - 1, levels_[level - 1][k], w, out);
    }
  }
}

std::vector<std::uint32_t> SpatialIndex::query(const Box3& window) const {
  std::vector<std::uint32_t> out;
  // With no valid boxes no levels were built, so every query returns empty.
  if (levels_.empty()) return out;
  std::size_t top = levels_.size() - 1;
  for (const Node& n : levels_[top]) queryNode(top, n, window, out);
  // Hits arrive in tile order. Each id appears once in ids_ and each node is visited once, so
  // sorting alone gives ascending ids with no duplicates.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vel::host
