// The field tables of the table records the model interprets (LAYER, STYLE, LTYPE, the block
// record) and of the BLOCK head: the reader fills a record from its table and a modified record
// is patched from the same table, so each group code is mapped once. The dash lengths of a
// linetype (49) repeat and are a run the reader collects beside its table.
//
// DIMSTYLE, VPORT and APPID records are kept whole (RawTable) and have no table: the model holds
// none of their fields.
#pragma once

#include "host/drawing/drawing.h"
#include "host/dxf/entity_fields.h"

namespace vel::dxf {

const FieldTable<host::Layer>& layerFields();
const FieldTable<host::TextStyle>& styleFields();
const FieldTable<host::Linetype>& linetypeFields();
// The BLOCK that opens a definition: 2, 70, 10/20/30 and 1 (xref path). Its 3 repeats the name
// and is written from it, never read.
const FieldTable<host::Block>& blockFields();
// The block's BLOCK_RECORD: the name and the insertion units (70).
const FieldTable<host::Block>& blockRecordFields();

// Fills `out` from the interpreted tags of `r` that `table` names.
template <class T>
void readFields(const RecordView& r, const FieldTable<T>& table, T& out);

}  // namespace vel::dxf
