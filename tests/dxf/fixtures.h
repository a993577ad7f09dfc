// Test drawings: the ezdxf-written fixtures and small drawings written in the test.
#pragma once

#include <string>

#include "vel/platform/atomic_file.h"

namespace vel::dxf::test {

inline std::string fixturePath(const std::string& name) {
  return std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/" + name;
}
inline std::string fixture(const std::string& name) {
  return readWholeFile(fixturePath(name));
}

// A minimal R2000-style drawing around the given ENTITIES records.
inline std::string withEntities(const std::string& entities) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n" +
         entities + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace vel::dxf::test
