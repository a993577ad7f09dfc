// The classes a drawing defines (AcDb:Classes): object types from 500 up are numbered per
// drawing, and only this table says which kind each number is and whether it is an entity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dwg/object_context.h"

namespace vel::dwg {

struct DwgClass {
  int number = 0;
  int proxyFlags = 0;
  std::string appName;
  std::string cppName;
  std::string dxfName;
  bool wasZombie = false;
  bool entity = false;  // item class id 0x1F2
  std::int32_t instanceCount = 0;
};

// `section` is the decompressed section, starting with its 16-byte start sentinel or right
// after it; `maintenance` is the file's maintenance release (it decides an extra field on R2010
// and R2013). Throws BitOverrun when the data is cut short.
std::vector<DwgClass> readClasses(std::string_view section, const DwgFormat& format,
                                  int maintenance);

const DwgClass* findClass(const std::vector<DwgClass>& classes, int number);

}  // namespace vel::dwg
