// The objects that name the original of an anonymous dynamic block: a representation object
// in the extension dictionary of the anonymous block's record points at the original record,
// which is how the model finds a block's effective name.
#include "host/dwg/kind_decoders_c.h"

namespace vel::dwg {

void decodeBlockRepresentation(ObjectContext& c) {
  int version = c.data.BS();
  std::uint64_t original = c.ref();
  c.out().text(100, "AcDbBlockRepresentationData");
  c.out().integer(70, version);
  c.out().handle(340, original);
}

}  // namespace vel::dwg
