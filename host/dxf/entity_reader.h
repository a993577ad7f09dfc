// Interpreting one entity record into the model. Followers (VERTEX, ATTRIB, SEQEND) are attached
// by the caller, which sees the record sequence.
#pragma once

#include "host/drawing/drawing.h"
#include "host/dxf/record_view.h"

namespace vel::dxf {

// Common groups, handle, preserved tags and the kind's own fields.
host::EntityPtr readEntity(const RecordView& r);
host::PolylineVertex readVertex(const RecordView& r);

}  // namespace vel::dxf
