// libFuzzer entry for the DWG reader: any bytes go through the container layer and the whole
// reader, and straight into both decompressors (in a file their input sits behind checksums the
// fuzzer rarely gets right). A Failure (DwgDamage for the decompressors) is the expected answer
// to damage; anything else (a crash, another exception, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/dwg/dwg_damage.h"
#include "host/dwg/dwg_lz77.h"
#include "host/dwg/dwg_reader.h"
#include "host/dwg/dwg_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    vel::dwg::readDwgSections(bytes, "fuzz.dwg");
  } catch (const vel::Failure&) {
  }
  for (auto decompress : {vel::dwg::decompressR2004, vel::dwg::decompressR2007}) {
    try {
      decompress(bytes, std::size_t{1} << 20);
    } catch (const vel::dwg::DwgDamage&) {
    }
  }
  try {
    vel::dwg::readDwg(std::string(bytes), "fuzz.dwg");
  } catch (const vel::Failure&) {
  }
  return 0;
}
