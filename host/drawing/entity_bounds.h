// World bounding boxes of entities, exact for every curve kind: arcs by their true extreme
// points, polyline bulges, ellipses, block references with nested blocks and attributes under
// insertion, scale, rotation and the block's base point. Splines are boxed by their control
// points (and fit points), which contain the curve. Texts use real font metrics (text_metrics.h):
// the ink of the glyphs placed by alignment, width factor, oblique angle and rotation.
#pragma once

#include <optional>

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/drawing/text_metrics.h"

namespace vel::host {

// How far the box of an XLINE or RAY reaches along each axis it runs in. Model extents leave them
// out (isConstructionLine), as zooming and plotting to the extents must.
inline constexpr double kConstructionReach = 1e20;
bool isConstructionLine(const Entity& entity);

// nullopt when the entity shows nothing (an empty text, an entity of unknown kind, an empty block).
std::optional<Box3> entityBounds(const Drawing& drawing, const Entity& entity,
                                 TextMeasurer& measurer);

}  // namespace vel::host
