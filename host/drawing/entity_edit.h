// Moving and scaling entities in the drawing data: p' = base + factor (p - base) + shift. Lengths
// (radii, heights, widths, block scales, array spacing) scale with the factor, angles stay.
// A block reference carries its attributes along; a dimension carries the block that draws it.
#pragma once

#include "host/drawing/drawing.h"

namespace vel::host {

struct Similarity {
  Vec3 base;
  double factor = 1;
  Vec3 shift;
  Vec3 apply(const Vec3& p) const {
    return {base.x + factor * (p.x - base.x) + shift.x, base.y + factor * (p.y - base.y) + shift.y,
            base.z + factor * (p.z - base.z) + shift.z};
  }
};

// False (and nothing changed) for an entity of unknown kind. Marks what it changes modified.
bool transformEntity(Drawing& drawing, Entity& entity, const Similarity& s);

}  // namespace vel::host
