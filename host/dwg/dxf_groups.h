// The DXF records a DWG object turns into, held until every object is decoded: a group's value
// may name another object (a layer's name in group 8, a handle in group 330) that is only known
// once that object is read, so such groups keep the target handle and get their text when the
// drawing is written out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dwg/bit_reader.h"

namespace vel::dwg {

struct DxfGroup {
  enum class Value : std::uint8_t {
    Text,      // `text` as it is
    HandleOf,  // the target's handle in hex ("0" for none)
    NameOf,    // the target's name (a table entry or block), empty for none
  };
  int code = 0;
  Value value = Value::Text;
  std::string text;
  std::uint64_t target = 0;
};

class DxfGroups {
 public:
  void text(int code, std::string_view value);
  void integer(int code, std::int64_t value);
  // Shortest text that reads back to the same double.
  void real(int code, double value);
  // Groups base, base+10, base+20 (and base+30 for a 3D point).
  void point(int base, Point2 p);
  void point(int base, Point3 p);
  void handle(int code, std::uint64_t target);
  void nameOf(int code, std::uint64_t target);
  // 210/220/230, left out when it is the default (0,0,1) as the CAD program does.
  void extrusion(Point3 p);

  const std::vector<DxfGroup>& groups() const { return groups_; }
  std::vector<DxfGroup>& groups() { return groups_; }

 private:
  std::vector<DxfGroup> groups_;
};

std::string formatReal(double value);

}  // namespace vel::dwg
