// Decoders of curves, planar fills, multi-line text and the annotation kinds (dimensions,
// leaders, tolerances, shapes), one family per file; object_kinds.cpp lists them by type.
#pragma once

#include <numbers>

#include "host/dwg/object_context.h"

namespace vel::dwg {

// The file keeps angles in radians; DXF shows most of them in degrees.
inline double degreesOf(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

// curve_entities.cpp
void decodeEllipse(ObjectContext& c);
void decodeSpline(ObjectContext& c);
void decodeRay(ObjectContext& c);
void decodeXLine(ObjectContext& c);
// planar_entities.cpp
void decodeSolid(ObjectContext& c);
void decodeTrace(ObjectContext& c);
void decodeFace3d(ObjectContext& c);
// mtext_entity.cpp
void decodeMText(ObjectContext& c);
// Groups 3 and 1 of a long text, cut where the reader can decode each piece alone.
void writeMTextString(DxfGroups& out, const std::string& text, bool utf8);
// dimension_entities.cpp
void decodeDimensionOrdinate(ObjectContext& c);
void decodeDimensionLinear(ObjectContext& c);
void decodeDimensionAligned(ObjectContext& c);
void decodeDimensionAngular3Point(ObjectContext& c);
void decodeDimensionAngular2Line(ObjectContext& c);
void decodeDimensionRadius(ObjectContext& c);
void decodeDimensionDiameter(ObjectContext& c);
void decodeArcDimension(ObjectContext& c);
void decodeLargeRadialDimension(ObjectContext& c);
// annotation_entities.cpp (SHAPE is left out: its DXF name lives in the shape file, not the
// drawing)
void decodeLeader(ObjectContext& c);
void decodeTolerance(ObjectContext& c);

}  // namespace vel::dwg
