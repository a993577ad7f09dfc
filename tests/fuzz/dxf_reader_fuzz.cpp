// libFuzzer entry: any bytes go through the whole reader and, when they read, the writer. A
// Failure is the expected answer to damage; anything else (a crash, another exception, a hang)
// is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto d = vel::dxf::readDxf(std::string(reinterpret_cast<const char*>(data), size), "fuzz.dxf");
    vel::dxf::writeDxf(d);
  } catch (const vel::Failure&) {
  }
  return 0;
}
