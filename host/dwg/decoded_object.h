// One DWG object after decoding: its DXF records plus the links the drawing's sections are
// assembled from (which table a record belongs to, which entities a block holds, which followers
// an INSERT or POLYLINE has), since DXF expresses those by the order of records, not by handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/dwg/dxf_groups.h"

namespace vel::dwg {

struct DecodedObject {
  std::uint64_t handle = 0;
  std::string kind;  // the DXF record name: LINE, LAYER, BLOCK_RECORD, DICTIONARY, ...
  std::string name;  // table entries and blocks: what group 2 and references by name show
  bool entity = false;
  // Entities: 0 the owner is stored (block entities, followers), 1 paper space, 2 model space.
  int entityMode = 0;
  std::uint64_t owner = 0;
  std::vector<std::uint64_t> reactors;
  std::uint64_t xdictionary = 0;
  // R2000 entity chain, when the file stores it (otherwise handle ± 1).
  bool chained = false;
  std::uint64_t previous = 0, next = 0;

  // Records that follow this one in DXF: table entries of a control object, ATTRIBs or VERTEXes
  // of an INSERT or POLYLINE (ended by `sequenceEnd`), dictionary entries are groups instead.
  std::vector<std::uint64_t> owned;
  std::uint64_t sequenceEnd = 0;
  // Block records: their BLOCK and ENDBLK entities and the first and last entity (R2000) or the
  // whole list (R2004+); `layout` is the LAYOUT object of *Model_Space and paper spaces.
  std::uint64_t blockEntity = 0, endBlock = 0, firstEntity = 0, lastEntity = 0;
  std::uint64_t layout = 0;

  DxfGroups blockBegin;  // block records: what their BLOCK entity shows after AcDbEntity
  DxfGroups groups;      // what follows 0/5/102/330 in DXF, subclass markers included
  DxfGroups xdata;       // 1001 and 1000-1071, written last
};

}  // namespace vel::dwg
