// The paged containers of R2004 and later: the named sections of a file, each reassembled from its
// pages and decompressed. Both throw DwgDamage on anything out of place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vel::dwg {

using NamedSections = std::map<std::string, std::string, std::less<>>;

// AC1018, AC1024, AC1027 and AC1032 share this container.
NamedSections readR2004Sections(std::string_view file);

// AC1021.
NamedSections readR2007Sections(std::string_view file);

// The most a section may decode to: generous for real drawings (their sections compress a few
// times over) and small enough that a lying map cannot exhaust memory.
inline std::size_t sectionSizeLimit(std::size_t fileSize) {
  constexpr std::size_t kCeiling = std::size_t{1} << 30;
  return std::min(kCeiling, fileSize * 256 + (std::size_t{16} << 20));
}

}  // namespace vel::dwg
