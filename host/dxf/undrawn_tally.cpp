#include "host/dxf/undrawn_tally.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace vel::dxf {

using namespace vel::host;

std::optional<std::string> undrawnEntitiesWarning(const Drawing& d) {
  std::vector<const Block*> pending;
  std::set<const Block*> seen;
  auto visit = [&](const BlockPtr& b) {
    if (b && seen.insert(b.get()).second) pending.push_back(b.get());
  };
  for (const auto& b : d.blocks)
    if (b->isLayout) visit(b);
  std::map<std::string, std::size_t> byKind;
  std::size_t total = 0;
  while (!pending.empty()) {
    const Block* block = pending.back();
    pending.pop_back();
    for (const auto& e : block->entities) {
      if (const auto* ins = std::get_if<Insert>(&e->data)) visit(findBlock(d, ins->name));
      if (const auto* dim = std::get_if<Dimension>(&e->data)) visit(findBlock(d, dim->blockName));
      if (std::holds_alternative<Unknown>(e->data) && e->type != "VIEWPORT") {
        ++byKind[e->type.empty() ? "?" : e->type];
        ++total;
      }
    }
  }
  if (total == 0) return std::nullopt;
  std::vector<std::pair<std::string, std::size_t>> kinds(byKind.begin(), byKind.end());
  std::stable_sort(kinds.begin(), kinds.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string out = std::to_string(total) + (total == 1 ? " entity" : " entities") + " not drawn (";
  for (std::size_t k = 0; k < kinds.size(); ++k)
    out += (k ? ", " : "") + std::to_string(kinds[k].second) + " " + kinds[k].first;
  return out + ")";
}

}  // namespace vel::dxf
