// Edits every entity of a drawing as the drafting tools do, for an independent reader (ezdxf) to
// judge the result: each entity in model space and in block FRAME is scaled by 2 about (3, 4, 0)
// and moved by (10, -5, 0), goes to layer EDITED, and texts, attributes and MTEXT get new strings;
// the table records change too: layer PARTS, style NARROW, linetype DASHED and block MARK with its
// block record (field_ezdxf_check.py knows the same values). dxf_edit_all IN OUT
#include <cstdio>
#include <stdexcept>
#include <string>
#include <variant>

#include "host/drawing/entity_edit.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

using namespace vel::host;

namespace {

void edit(Drawing& d, Entity& e) {
  Similarity s;
  s.base = {3, 4, 0};
  s.factor = 2;
  s.shift = {10, -5, 0};
  transformEntity(d, e, s);
  e.layer = "EDITED";
  e.modified = true;
  if (auto* t = std::get_if<SingleText>(&e.data)) t->text = "改过的 text";
  if (auto* m = std::get_if<MText>(&e.data)) {
    m->text = "{\\fSimSun;新的}\\P";
    for (int i = 0; i < 30; ++i) m->text += "changed paragraph ";
  }
  if (auto* i = std::get_if<Insert>(&e.data))
    for (auto& a : i->attributes) {
      auto& at = std::get<Attrib>(a->data);
      at.text = "改 " + at.tag;
      a->modified = true;
    }
}

template <class R>
R& named(std::vector<R>& records, const std::string& name) {
  for (auto& r : records)
    if (r.name == name) {
      r.modified = true;
      return r;
    }
  throw std::runtime_error("no table record " + name);
}

void editRecords(Drawing& d) {
  Layer& parts = named(d.layers, "PARTS");
  parts.frozen = true;
  parts.on = false;
  parts.color.rgb = 0x123456;
  parts.lineweight = 50;
  parts.plot = false;
  TextStyle& narrow = named(d.textStyles, "NARROW");
  narrow.widthFactor = 0.7;
  narrow.oblique = 10;
  narrow.fontFile = "simplex.shx";
  named(d.linetypes, "DASHED").description = "改过的 dashes";
  BlockPtr mark = findBlock(d, "MARK");
  if (!mark) throw std::runtime_error("no block MARK");
  mark->base = {2, 3, 0};
  mark->insertionUnits = 4;
  mark->modified = mark->blockRecord.modified = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dxf_edit_all IN OUT\n");
    return 2;
  }
  try {
    Drawing d = vel::dxf::readDxfFile(argv[1]);
    for (const auto& e : modelSpace(d)->entities) edit(d, *e);
    if (BlockPtr frame = findBlock(d, "FRAME"))
      for (const auto& e : frame->entities) edit(d, *e);
    editRecords(d);
    vel::dxf::writeDxfFile(d, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
