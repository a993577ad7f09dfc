// What the model interprets of a drawing, flattened per handle, so that a drawing read from DWG
// can be compared record by record with its twin read from DXF: kind, texts and reals of each
// table record, block, entity and layout the model keeps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/drawing/drawing.h"

namespace vel::dwg::testing {

struct Facts {
  std::string kind;
  std::vector<std::string> texts;
  std::vector<double> reals;
};

std::map<std::uint64_t, Facts> factsOf(const host::Drawing& d);

// "" when equal, else what differs (reals to 1e-9 relative).
std::string differences(const Facts& dwg, const Facts& dxf);

}  // namespace vel::dwg::testing
