// Which decoder reads which kind of object. Fixed kinds are found by their type number, kinds
// added through classes (type 500 and up) by the class's DXF record name. A kind without a
// decoder is left out of the drawing with a warning; adding one is a function in a file of its
// own and one line in the table (object_kinds.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "host/dwg/object_context.h"

namespace vel::dwg {

using DecodeFn = void (*)(ObjectContext&);

struct ObjectKind {
  std::string_view dxfName;
  bool entity;
  DecodeFn decode;
};

const ObjectKind* kindOfType(int type);
const ObjectKind* kindOfClass(std::string_view dxfName);
// The DXF name of a fixed type for warnings, decoded or not ("" for numbers the format leaves
// unused).
std::string_view fixedTypeName(int type);

}  // namespace vel::dwg
