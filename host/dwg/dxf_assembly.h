// Writing the decoded objects out as the DXF text the CAD program writes for the same drawing:
// DXF says by the order of records what DWG says by handles (a table's entries follow its head,
// a block's entities sit between BLOCK and ENDBLK, ATTRIBs and VERTEXes follow their owner), so
// the assembly walks the ownership the objects name and writes each object once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/dwg/decoded_object.h"
#include "host/dwg/dwg_classes.h"

namespace vel::dwg {

struct DwgContent {
  std::string acadVer;   // $ACADVER: "AC1015" ...
  std::string codePage;  // $DWGCODEPAGE: "ANSI_936" ...
  // Further header variables in the order they are written.
  std::vector<std::pair<std::string, DxfGroups>> header;
  std::vector<DwgClass> classes;
  std::map<std::uint64_t, DecodedObject> objects;
  // Entities without a decoder, for their links only.
  std::map<std::uint64_t, DecodedObject> skeletons;
};

std::string writeDxfText(const DwgContent& content);

}  // namespace vel::dwg
