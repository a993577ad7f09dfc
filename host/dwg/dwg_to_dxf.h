// From the decompressed sections of a DWG to the DXF text of the same drawing, with a warning
// for each kind of object that could not be decoded. Pure: no file, no model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/dwg/object_context.h"

namespace vel::dwg {

struct DwgParts {
  DwgFormat format;
  int maintenance = 0;
  int codePage = 30;  // the number the file stores; 30 is ANSI_1252
  std::string_view header;
  std::string_view classes;
  std::string_view handles;
  std::string_view objects;
};

struct DxfFromDwg {
  std::string text;
  std::vector<std::string> warnings;
};

// Throws BitOverrun when the classes or the object map are damaged; damaged objects become
// warnings.
DxfFromDwg convertToDxf(const DwgParts& parts);

// The file's code page number as $DWGCODEPAGE names it ("ANSI_936"); ANSI_1252 for numbers
// without a Windows name.
std::string codePageName(int number);

}  // namespace vel::dwg
