// The decoders of each kind, one group per file; object_kinds.cpp lists them by type.
#pragma once

#include "host/dwg/object_context.h"

namespace vel::dwg {

// Shared by the entity decoders: the groups every entity starts with are written by the object
// stream before the decoder runs; these add the subclass marker and the kind's own fields.
// basic_entities.cpp
void decodeLine(ObjectContext& c);
void decodeCircle(ObjectContext& c);
void decodeArc(ObjectContext& c);
void decodePoint(ObjectContext& c);
void decodeBlock(ObjectContext& c);
void decodeEndBlock(ObjectContext& c);
void decodeSequenceEnd(ObjectContext& c);

// text_entities.cpp
void decodeText(ObjectContext& c);
void decodeAttribute(ObjectContext& c);
void decodeAttributeDefinition(ObjectContext& c);
// insert_entities.cpp
void decodeInsert(ObjectContext& c);
void decodeMInsert(ObjectContext& c);
// polyline_entities.cpp
void decodeLwPolyline(ObjectContext& c);
void decodePolyline2d(ObjectContext& c);
void decodePolyline3d(ObjectContext& c);
void decodeVertex2d(ObjectContext& c);
void decodeVertex3d(ObjectContext& c);
// dictionary_objects.cpp
void decodeDictionary(ObjectContext& c);
void decodeDictionaryWithDefault(ObjectContext& c);
void decodePlotSettings(ObjectContext& c);
void decodeLayout(ObjectContext& c);
// xrecord_object.cpp
void decodeXRecord(ObjectContext& c);
// table_entries.cpp: control objects become kind "TABLE" named after the table.
void decodeBlockControl(ObjectContext& c);
void decodeLayerControl(ObjectContext& c);
void decodeStyleControl(ObjectContext& c);
void decodeLtypeControl(ObjectContext& c);
void decodeViewControl(ObjectContext& c);
void decodeUcsControl(ObjectContext& c);
void decodeVportControl(ObjectContext& c);
void decodeAppidControl(ObjectContext& c);
void decodeDimstyleControl(ObjectContext& c);
void decodeLayer(ObjectContext& c);
void decodeLtype(ObjectContext& c);
void decodeStyle(ObjectContext& c);
void decodeAppid(ObjectContext& c);
void decodeDimstyle(ObjectContext& c);
void decodeVport(ObjectContext& c);
void decodeView(ObjectContext& c);
void decodeUcs(ObjectContext& c);
void decodeBlockRecord(ObjectContext& c);

}  // namespace vel::dwg
