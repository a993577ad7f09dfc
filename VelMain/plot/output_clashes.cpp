#include "VelMain/plot/output_clashes.h"

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <set>

namespace vel::app {
namespace {

namespace fs = std::filesystem;

fs::path folderOf(const DrawingArgument& d) {
  std::error_code ec;
  return fs::absolute(d.path, ec).parent_path().lexically_normal();
}

fs::path commonFolder(const std::vector<fs::path>& folders) {
  fs::path common = folders.front();
  for (const fs::path& f : folders) {
    fs::path shared;
    for (auto a = common.begin(), b = f.begin(); a != common.end() && b != f.end() && *a == *b;
         ++a, ++b)
      shared /= *a;
    common = shared;
  }
  return common;
}

std::string asSubfolder(const fs::path& relative) {
  std::string s = relative.generic_string();
  return s.empty() || s == "." ? std::string() : s + "/";
}

}  // namespace

std::vector<std::string> separateClashingOutputs(std::vector<DrawingArgument>& drawings) {
  // Outputs meet when they go into the same folder under the same stem.
  std::map<std::string, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < drawings.size(); ++i)
    byName[drawings[i].subfolder + '\0' + fs::path(drawings[i].path).stem().string()].push_back(i);
  std::map<std::size_t, std::string> notes;  // in the order of the drawings
  for (const auto& [name, group] : byName) {
    if (group.size() < 2) continue;
    std::vector<fs::path> folders;
    for (std::size_t i : group) folders.push_back(folderOf(drawings[i]));
    fs::path common = commonFolder(folders);
    std::vector<std::string> own;
    for (const fs::path& f : folders) own.push_back(asSubfolder(f.lexically_relative(common)));
    if (std::set<std::string>(own.begin(), own.end()).size() < own.size()) {
      for (std::size_t k = 0; k < group.size(); ++k)
        own[k] += fs::path(drawings[group[k]].path).filename().string() + "/";
    }
    for (std::size_t k = 0; k < group.size(); ++k) {
      DrawingArgument& d = drawings[group[k]];
      // A drawing in the folder the others share keeps the output folder itself: nothing to say.
      if (own[k].empty()) continue;
      d.subfolder += own[k];
      notes[group[k]] =
          (fmt::format("{}: outputs in {} below the output folder, as other drawings "
                       "of the run have the name {} too",
                       d.path, d.subfolder, fs::path(d.path).stem().string()));
    }
  }
  std::vector<std::string> lines;
  for (auto& [i, note] : notes) lines.push_back(std::move(note));
  return lines;
}

}  // namespace vel::app
