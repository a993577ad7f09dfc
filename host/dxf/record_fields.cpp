/*
 * Builds each field table once, as a function-local static made on first call, and fills a record
 * by looking up each interpreted tag's code in its table. Layers, text styles and linetypes each
 * have one table; blocks have two, one for the BLOCK head and one for the block record, which
 * readFields uses separately.
 */
#include "host/dxf/record_fields.h"

#include "host/dxf/record_view.h"

namespace vel::dxf {

using namespace vel::host;

const FieldTable<Layer>& layerFields() {
  using F = Field<Layer>;
  static const FieldTable<Layer> table(
      {F::text(2, &Layer::name), F::flagBit(70, &Layer::frozen, 1),
       F::onColorIndex(62, &Layer::color, &Layer::on), F::trueColor(420, &Layer::color),
       F::text(6, &Layer::linetype), F::integer(370, &Layer::lineweight, lw::kDefault),
       F::boolean(290, &Layer::plot, 1)});
  return table;
}

const FieldTable<TextStyle>& styleFields() {
  using F = Field<TextStyle>;
  static const FieldTable<TextStyle> table(
      {F::text(2, &TextStyle::name), F::integer(70, &TextStyle::flags),
       F::real(40, &TextStyle::fixedHeight), F::real(41, &TextStyle::widthFactor),
       F::real(50, &TextStyle::oblique), F::text(3, &TextStyle::fontFile),
       F::text(4, &TextStyle::bigFontFile)});
  return table;
}

const FieldTable<Linetype>& linetypeFields() {
  using F = Field<Linetype>;
  static const FieldTable<Linetype> table(
      {F::text(2, &Linetype::name), F::text(3, &Linetype::description)});
  return table;
}

const FieldTable<Block>& blockFields() {
  using F = Field<Block>;
  static const FieldTable<Block> table({F::text(2, &Block::name), F::integer(70, &Block::flags),
                                        F::point(10, &Block::base),
                                        F::text(1, &Block::xrefPath, "")});
  return table;
}

const FieldTable<Block>& blockRecordFields() {
  using F = Field<Block>;
  static const FieldTable<Block> table(
      {F::text(2, &Block::name), F::integer(70, &Block::insertionUnits, 0)});
  return table;
}

template <class T>
void readFields(const RecordView& r, const FieldTable<T>& table, T& out) {
  // Walks tags in record order up to the interpreted end, so a code inside extended data is never
  // taken as a field; codes the table does not name are passed over.
  for (auto i = r.begin(); i < r.interpretedEnd(); ++i)
    if (const auto* f = table.find(r.code(i))) table.read(r, i, *f, out);
}

// The template is defined here, so only these four record types can be read with it; others would
// not link.
template void readFields(const RecordView&, const FieldTable<Layer>&, Layer&);
template void readFields(const RecordView&, const FieldTable<TextStyle>&, TextStyle&);
template void readFields(const RecordView&, const FieldTable<Linetype>&, Linetype&);
template void readFields(const RecordView&, const FieldTable<Block>&, Block&);

}  // namespace vel::dxf
