// Small drawings for host tests, built through the model as the DXF reader would build them.
#pragma once

#include <memory>
#include <string>

#include "host/drawing/drawing.h"

namespace vel::host::testing {

// Wraps data in a new entity whose type name is derived from the data itself, so the two cannot
// disagree; no handle is given.
inline EntityPtr entity(EntityData data, std::string layer = "0") {
  auto e = std::make_shared<Entity>();
  e->data = std::move(data);
  e->type = std::string(dxfTypeName(e->data));
  e->layer = std::move(layer);
  return e;
}

// Adds to the block with a fresh handle from the drawing's seed; entities made with entity()
// alone, such as attributes, carry none.
inline EntityPtr add(Drawing& d, const BlockPtr& block, EntityData data, std::string layer = "0") {
  EntityPtr e = entity(std::move(data), std::move(layer));
  e->handle = allocateHandle(d);
  block->entities.push_back(e);
  return e;
}

// Appends the block to the drawing's list, consuming a handle as well.
inline BlockPtr addBlock(Drawing& d, std::string name, Vec3 base = {}) {
  auto b = std::make_shared<Block>();
  b->name = std::move(name);
  b->base = base;
  b->handle = allocateHandle(d);
  d.blocks.push_back(b);
  return b;
}

inline AttDef attdef(std::string tag, std::string value, Vec3 at, double height = 2.5) {
  AttDef a;
  a.tag = std::move(tag);
  a.text = std::move(value);
  a.insert = at;
  a.height = height;
  return a;
}

}  // namespace vel::host::testing
