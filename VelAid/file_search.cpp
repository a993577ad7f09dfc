#include "VelAid/file_search.h"

#include <set>
#include <tuple>
#include <vector>

#include "VelAid/pattern_list.h"
#include "vel/platform/file_enumeration.h"
#include "vel/platform/text.h"

namespace vel::aid {
namespace {

constexpr char16_t kSeparator = u'/';
constexpr char16_t kFieldEnd = u'\0';

struct IdentityOrder {
  bool operator()(const FolderIdentity& a, const FolderIdentity& b) const {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
  }
};

struct Search {
  Text folder;  // with its trailing separator
  std::vector<Text> patterns;
  Long recursive = 0;
  std::set<FolderIdentity, IdentityOrder> searched;

  bool isSubfolder(std::uint32_t attributes) const {
    // An entry whose attributes cannot be read is searched as a folder and yields nothing.
    return attributes == kInvalidFileAttributes || (attributes & kFileAttributeDirectory) != 0;
  }

  // True the first time a folder is reached; a folder that cannot be identified cannot be
  // listed either, so it is let through to contribute nothing.
  bool firstVisit(const Text& path) {
    std::optional<FolderIdentity> identity = folderIdentity(path);
    return !identity || searched.insert(*identity).second;
  }

  Text run(const Text& relative) {
    Text result;
    std::vector<Text> subfolders;
    for (Text name : listFolder(folder + relative)) {
      if (std::size_t nul = name.find(kFieldEnd); nul != Text::npos) name.resize(nul);
      if (isSubfolder(fileAttributes(folder + relative + name))) {
        if (name != u"." && name != u"..") subfolders.push_back(relative + name + kSeparator);
        continue;
      }
      if (name.find(u'.') == Text::npos) name += u'.';
      if (!matchesAnyPattern(name, patterns)) continue;
      if (result.empty() && relative.empty())
        result = folder + kFieldEnd + name;
      else
        result += kFieldEnd + relative + name;
    }
    if (recursive != 1 || subfolders.empty()) return result;
    if (result.empty() && relative.empty()) result = folder;
    for (const Text& subfolder : subfolders)
      if (firstVisit(folder + subfolder)) result += run(subfolder);
    return result;
  }
};

}  // namespace

Text searchFiles(const Text& folder, const Text& filter, Long recursive) {
  if (folder.empty()) return {};
  Search search;
  search.folder = folder;
  if (search.folder.back() != kSeparator) search.folder += kSeparator;
  search.patterns = splitText(toLower(filter), u";");
  search.recursive = recursive;
  search.firstVisit(search.folder);
  return search.run(Text());
}

}  // namespace vel::aid
