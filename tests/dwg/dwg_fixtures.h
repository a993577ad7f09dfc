// The sample drawings in tests/fixtures/dwg, one per DWG version, and mutations of their bytes for
// the damage tests.
#pragma once

#include <cstddef>
#include <string>

#include "vel/platform/atomic_file.h"

namespace vel::dwg::test {

inline std::string samplePath(const std::string& name) {
  return std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dwg/" + name;
}
inline std::string sample(const std::string& name) {
  return readWholeFile(samplePath(name));
}

inline std::string truncated(std::string bytes, std::size_t size) {
  bytes.resize(std::min(bytes.size(), size));
  return bytes;
}
inline std::string flipped(std::string bytes, std::size_t at, unsigned char mask = 0x5A) {
  bytes.at(at) = static_cast<char>(static_cast<unsigned char>(bytes.at(at)) ^ mask);
  return bytes;
}

}  // namespace vel::dwg::test
