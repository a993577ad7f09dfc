// The first walk over a drawing being read. Every tag is cut and every number checked, so damage
// anywhere is refused before anything is built, as when all tags were kept; but the tags of one
// section's bodies (ENTITIES, by far the most of a large drawing) are not kept: the reader cuts
// them again from the bytes, record by record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dxf/tags.h"

namespace vel::dxf {

// A body whose tags the stream left out: they would stand at kept tag `atTag` (the section's
// 0/ENDSEC stands there instead) and lie in `bytes`, from a group code line to the ENDSEC's.
struct UnkeptBody {
  std::uint32_t atTag = 0;
  ByteRange bytes;
};

struct SectionScan {
  TagStream stream;
  std::optional<RawTag> badNumber;  // the first numeric tag whose value does not parse
  std::vector<UnkeptBody> unkept;
};

// Keeps every tag except the bodies of well-formed sections named `unkeptSection`. Where the
// section structure breaks, everything from there on is kept, so that the structure's refusal
// names the same tags as it would with all of them kept.
SectionScan scanSections(std::string bytes, std::string fileName, std::string_view unkeptSection);

}  // namespace vel::dxf
