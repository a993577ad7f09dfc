// libFuzzer entry for the DWG reader: any bytes go through the container layer and the whole
// reader. A Failure is the expected answer to damage; anything else (a crash, another exception,
// a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/dwg/dwg_reader.h"
#include "host/dwg/dwg_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    vel::dwg::readDwgSections(bytes, "fuzz.dwg");
  } catch (const vel::Failure&) {
  }
  try {
    vel::dwg::readDwg(std::string(bytes), "fuzz.dwg");
  } catch (const vel::Failure&) {
  }
  return 0;
}
