#include "host/dwg/object_map.h"

#include "host/dwg/bit_reader.h"

namespace vel::dwg {

ObjectMap readObjectMap(std::string_view section) {
  ObjectMap map;
  std::size_t at = 0;
  for (;;) {
    if (at + 2 > section.size()) throw BitOverrun("object map ends without its last run");
    std::size_t size = (static_cast<unsigned char>(section[at]) << 8) |
                       static_cast<unsigned char>(section[at + 1]);
    // The size counts itself but not the CRC; a run of size 2 is the empty last one.
    if (size <= 2) break;
    if (size > 2040 || at + size + 2 > section.size())
      throw BitOverrun("object map run larger than the section");
    std::string_view run = section.substr(at, size);
    // Each run starts its deltas from zero again.
    std::uint64_t handle = 0;
    std::int64_t offset = 0;
    BitReader r(run.substr(2));
    while (r.bitsLeft() >= 8) {
      std::uint64_t step = r.UMC();
      handle += step;
      offset += r.MC();
      if (step > 0) map[handle] = offset;
    }
    at += size + 2;
  }
  return map;
}

}  // namespace vel::dwg
