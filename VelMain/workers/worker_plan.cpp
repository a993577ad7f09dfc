#include "VelMain/workers/worker_plan.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace vel::app {
namespace {

// The name outputs are made from, in one letter case: file systems that ignore case would make
// "A.pdf" and "a.pdf" one file.
std::string outputKey(const std::string& path) {
  std::string stem = std::filesystem::path(path).stem().string();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return stem;
}

}  // namespace

std::vector<std::vector<std::size_t>> planWorkers(const std::vector<std::string>& paths,
                                                  int pdfMode, int workers) {
  std::vector<std::vector<std::size_t>> groups;
  if (pdfMode == 2) {
    groups.emplace_back();
    for (std::size_t i = 0; i < paths.size(); ++i) groups.back().push_back(i);
  } else {
    std::map<std::string, std::size_t> groupOfKey;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      auto [it, added] = groupOfKey.try_emplace(outputKey(paths[i]), groups.size());
      if (added) groups.emplace_back();
      groups[it->second].push_back(i);
    }
  }
  if (paths.empty()) return {};
  // Biggest first, ties in the order given, so the plan is the same on every run.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::size_t count = std::min<std::size_t>(std::max(workers, 1), groups.size());
  std::vector<std::vector<std::size_t>> plan(count);
  for (const auto& group : groups) {
    auto least = std::min_element(plan.begin(), plan.end(),
                                  [](const auto& a, const auto& b) { return a.size() < b.size(); });
    least->insert(least->end(), group.begin(), group.end());
  }
  for (auto& share : plan) std::sort(share.begin(), share.end());
  return plan;
}

}  // namespace vel::app
