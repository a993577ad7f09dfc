// What a decoder of one kind of object reads from and writes to. A DWG object keeps its values in
// up to three bit streams: the data, the strings (a separate stream at the end of the data from
// R2007 on) and the handles (after the data; split from it at a known bit from R2010 on). The
// decoders read the fields in the order the file stores them and never care which stream a value
// comes from: `text()` and `ref()` pick it.
#pragma once

#include <cstdint>
#include <string>

#include "host/dwg/bit_reader.h"
#include "host/dwg/decoded_object.h"

namespace vel::dwg {

// The release a file was saved by, as the number in its $ACADVER (AC1015 → 1015).
struct DwgFormat {
  int version = 1015;
  bool r2004() const { return version >= 1018; }
  bool r2007() const { return version >= 1021; }
  bool r2010() const { return version >= 1024; }
  bool r2013() const { return version >= 1027; }
  bool r2018() const { return version >= 1032; }
};

struct ObjectContext {
  const DwgFormat& format;
  BitReader& data;
  BitReader& strings;  // the same reader as `data` before R2007
  BitReader& handles;
  DecodedObject& object;

  DxfGroups& out() { return object.groups; }
  // A text field: code-page bytes up to R2004, UTF-8 from R2007 on.
  std::string text() { return format.r2007() ? strings.TU() : strings.TV(); }
  // The next handle reference, made absolute against this object's own handle.
  std::uint64_t ref() { return handles.H().absolute(object.handle); }
  CmColor color() {
    CmColor c = data.CMC(format.r2004());
    if (c.nameFlags & 1) c.colorName = text();
    if (c.nameFlags & 2) c.bookName = text();
    return c;
  }
};

}  // namespace vel::dwg
