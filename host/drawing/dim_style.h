// What annotations without a block of their own (leaders, feature control frames) take from their
// dimension style: arrow size, text height and arrow blocks, each scaled by DIMSCALE. The model
// keeps DIMSTYLE as a raw table; a value the style lacks comes from the header's $DIM variable,
// else from the default of the drawing's units ($MEASUREMENT: metric 2.5, imperial 0.18).
#pragma once

#include <string_view>

#include "host/drawing/drawing.h"

namespace vel::host {

struct DimStyleValues {
  double arrowSize = 2.5;   // DIMASZ × DIMSCALE
  double textHeight = 2.5;  // DIMTXT × DIMSCALE
  std::string textStyle = "Standard";
  Handle arrowBlock = 0;        // DIMBLK: block record, 0 for the closed filled arrow
  Handle leaderArrowBlock = 0;  // DIMLDRBLK
};

// The style named `name` (case-insensitive); the header's values when there is none.
DimStyleValues dimStyleValues(const Drawing& d, std::string_view name);

// The block whose BLOCK_RECORD has this handle; null if none.
BlockPtr blockByRecord(const Drawing& d, Handle record);

}  // namespace vel::host
