// A MULTILEADER's groups: its context data nests leaders and leader lines (300 CONTEXT_DATA{,
// 302 LEADER{, 304 LEADER_LINE{ and their closing 301/303/305), and the same group codes mean
// other things at each level and again in the entity's own groups after it. One walk serves
// reading and writing back, so that a moved or scaled MULTILEADER rewrites exactly the values it
// read, in place, and keeps every other tag.
#pragma once

#include "host/drawing/drawing.h"
#include "host/dxf/record_view.h"

namespace vel::dxf {

// The kind's own groups (the common groups are read apart).
host::MultiLeader readMultiLeader(const RecordView& r);

// Writes the geometry of `m` (read from these tags, then moved or scaled) back into them. Counts
// and texts are never changed by the host and stay as they are.
void patchMultiLeader(host::Tags& tags, const host::MultiLeader& m);

}  // namespace vel::dxf
