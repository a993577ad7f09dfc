/*
 * Writes decoded DWG content as DXF text in the order HEADER, CLASSES, TABLES, BLOCKS, ENTITIES,
 * OBJECTS, then EOF. Assembly first finds the table controls, the root dictionary and the model
 * and paper space records, and the later steps work from these. All output passes through group().
 * object() records each handle in written_, so an object reached by several paths is written once.
 * Tables and blocks are written before the last section, which then writes every non-entity still
 * unwritten. An entity appears only if a block or a space reaches it.
 */
#include "host/dwg/dxf_assembly.h"

#include <algorithm>
#include <set>

#include "host/drawing/drawing.h"

namespace vel::dwg {

namespace {

using host::formatHandle;

// ASCII case-insensitive; strings of different lengths never match.
bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Holds a reference to the content, so it must not outlive it; run() moves the text out, so each
// instance runs once.
class Assembly {
 public:
  explicit Assembly(const DwgContent& c) : c_(c) {}

  // findStructure must come first because every later step uses controls_ and the space records;
  // tables and blocks must run before objects so written_ already holds their handles.
  std::string run() {
    findStructure();
    header();
    classes();
    tables();
    blocks();
    entities();
    objects();
    out_ += "  0\nEOF\n";
    return std::move(out_);
  }

 private:
  // Handles that were not decoded give nullptr, which callers treat as "skip".
  const DecodedObject* find(std::uint64_t h) const {
    auto it = c_.objects.find(h);
    return it == c_.objects.end() ? nullptr : &it->second;
  }

  // Control characters cannot stand in a DXF line: the CAD program writes them as a caret and
  // the character 64 places on (a line break in a text becomes ^J).
  void group(int code, std::string_view value) {
    std::string c = std::to_string(code);
    // The code is right-aligned in three columns: 8 becomes "  8", 330 stays "330", and 1001 stays
    // four wide.
    if (c.size() < 3) out_.append(3 - c.size(), ' ');
    out_ += c;
    out_ += '\n';
    for (char ch : value) {
      // The unsigned compare lets bytes of 0x80 and above, as in multibyte text, pass unchanged;
      // 0x0A becomes ^J and 0x09 becomes ^I.
      if (static_cast<unsigned char>(ch) < 0x20) {
        out_ += '^';
        out_ += static_cast<char>(ch + 64);
      } else {
        out_ += ch;
      }
    }
    out_ += '\n';
  }

  void groups(const DxfGroups& g) {
    for (const DxfGroup& x : g.groups()) {
      // Text goes out as stored, HandleOf as the formatted handle, and NameOf as the name of the
      // object the handle points to.
      switch (x.value) {
        case DxfGroup::Value::Text:
          group(x.code, x.text);
          break;
        case DxfGroup::Value::HandleOf:
          group(x.code, formatHandle(x.target));
          break;
        case DxfGroup::Value::NameOf: {
          const DecodedObject* t = find(x.target);
          std::string name = t ? t->name : "";
          // An entity on a layer that is gone reads as on layer 0, as the CAD program repairs it.
          if (name.empty() && x.code == 8) name = "0";
          // For codes other than 8, a missing target writes an empty value.
          group(x.code, name);
          break;
        }
      }
    }
  }

  // 0/5/102/330 then the object's own groups; `owner` overrides the stored owner (model and
  // paper space entities do not store theirs).
  void object(const DecodedObject& o, std::uint64_t owner, const DxfGroups* extra = nullptr) {
    // A failed insert means the handle was already written, so a second call writes nothing.
    if (!written_.insert(o.handle).second) return;
    group(0, o.kind);
    // DIMSTYLE records carry their handle under 105, all other kinds under 5.
    group(o.kind == "DIMSTYLE" ? 105 : 5, formatHandle(o.handle));
    if (!o.reactors.empty()) {
      group(102, "{ACAD_REACTORS");
      for (auto r : o.reactors) group(330, formatHandle(r));
      group(102, "}");
    }
    if (o.xdictionary) {
      group(102, "{ACAD_XDICTIONARY");
      group(360, formatHandle(o.xdictionary));
      group(102, "}");
    }
    // The owner is always written, 0 included.
    group(330, formatHandle(owner));
    groups(o.groups);
    if (extra) groups(*extra);
    // Extended data always comes last, after the object's own groups and any extra groups.
    groups(o.xdata);
  }

  void entity(const DecodedObject& e, std::uint64_t owner) {
    // Returning early also skips the followers and the sequence end, so these are not written a
    // second time.
    if (written_.count(e.handle)) return;
    // The stored owner is used only when entityMode is 0 and an owner is stored; otherwise the
    // caller's block or space is used.
    object(e, e.entityMode == 0 && e.owner ? e.owner : owner);
    if (!e.owned.empty()) {
      for (auto h : e.owned)
        if (const DecodedObject* f = find(h)) object(*f, e.handle);
    } else if (e.firstEntity) {
      for (const DecodedObject* f : chain(e.firstEntity, e.lastEntity)) object(*f, e.handle);
    }
    // find gives nullptr for a zero or undecoded sequence end, so nothing is written then.
    if (const DecodedObject* end = find(e.sequenceEnd)) object(*end, e.handle);
  }

  void findStructure() {
    for (const auto& [h, o] : c_.objects) {
      // One control per table name; a later one with the same name replaces it.
      if (o.kind == "TABLE") controls_[o.name] = &o;
      // The root is the first ownerless dictionary in handle order.
      if (o.kind == "DICTIONARY" && o.owner == 0 && !root_) root_ = &o;
    }
    if (auto it = controls_.find("BLOCK_RECORD"); it != controls_.end()) {
      for (auto h : it->second->owned) {
        const DecodedObject* r = find(h);
        if (!r) continue;
        // Only the exact names match, so a numbered "*Paper_Space0" is not taken as the paper
        // space.
        if (sameName(r->name, "*Model_Space")) modelSpace_ = r;
        if (sameName(r->name, "*Paper_Space")) paperSpace_ = r;
      }
    }
  }

  std::string handseed() const {
    // One past the highest key: objects up to 0x2A1 give 0x2A2, and no objects give 1.
    std::uint64_t top = c_.objects.empty() ? 0 : c_.objects.rbegin()->first;
    return formatHandle(top + 1);
  }

  void header() {
    group(0, "SECTION");
    group(2, "HEADER");
    group(9, "$ACADVER");
    group(1, c_.acadVer);
    group(9, "$DWGCODEPAGE");
    group(3, c_.codePage);
    for (const auto& [name, g] : c_.header) {
      group(9, name);
      groups(g);
    }
    group(9, "$HANDSEED");
    group(5, handseed());
    group(0, "ENDSEC");
  }

  void classes() {
    group(0, "SECTION");
    group(2, "CLASSES");
    for (const DwgClass& k : c_.classes) {
      group(0, "CLASS");
      group(1, k.dxfName);
      group(2, k.cppName);
      group(3, k.appName);
      group(90, std::to_string(k.proxyFlags));
      group(91, std::to_string(k.instanceCount));
      group(280, k.wasZombie ? "1" : "0");
      group(281, k.entity ? "1" : "0");
    }
    group(0, "ENDSEC");
  }

  void tables() {
    group(0, "SECTION");
    group(2, "TABLES");
    // Tables go out in this fixed order; a table with no control is left out.
    for (const char* name :
         {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"}) {
      auto it = controls_.find(name);
      if (it == controls_.end()) continue;
      const DecodedObject& t = *it->second;
      // Marking the control keeps objects() from writing it again; its owner is written as a
      // literal "0".
      written_.insert(t.handle);
      group(0, "TABLE");
      group(2, name);
      group(5, formatHandle(t.handle));
      group(330, "0");
      group(100, "AcDbSymbolTable");
      std::vector<const DecodedObject*> entries;
      for (auto h : t.owned)
        if (const DecodedObject* e = find(h); e && !written_.count(h)) entries.push_back(e);
      group(70, std::to_string(entries.size()));
      for (const DecodedObject* e : entries) object(*e, t.handle);
      group(0, "ENDTAB");
    }
    group(0, "ENDSEC");
  }

  // R2000 links entities from first to last: through their stored links, or handle + 1 where
  // the file leaves the link out. Stops at a loop or past the last.
  std::vector<const DecodedObject*> chain(std::uint64_t first, std::uint64_t last) const {
    std::vector<const DecodedObject*> list;
    std::set<std::uint64_t> seen;
    // The walk stops at handle 0 or at a handle already seen.
    for (std::uint64_t h = first; h && seen.insert(h).second;) {
      const DecodedObject* e = find(h);
      // Non-entities and undecoded handles are left out of the list, but the walk goes on past
      // them.
      if (e && e->entity) list.push_back(e);
      if (h == last) break;
      if (!e) {
        // An undecoded object may still have a skeleton that carries its link to the next entity.
        auto s = c_.skeletons.find(h);
        if (s != c_.skeletons.end()) e = &s->second;
      }
      if (e && e->chained) {
        h = e->next;
      } else if (++h > last) {
        break;
      }
    }
    return list;
  }

  // A block's entities: R2004+ lists them, R2000 chains them from first to last.
  std::vector<const DecodedObject*> blockEntities(const DecodedObject& record) const {
    std::vector<const DecodedObject*> list;
    if (!record.owned.empty()) {
      for (auto h : record.owned)
        if (const DecodedObject* e = find(h); e && e->entity) list.push_back(e);
      return list;
    }
    if (record.firstEntity) return chain(record.firstEntity, record.lastEntity);
    // Model and paper space of files that keep neither: the entities that say where they are.
    int mode = &record == modelSpace_ ? 2 : &record == paperSpace_ ? 1 : -1;
    for (const auto& [h, o] : c_.objects)
      if (o.entity && o.entityMode == mode) list.push_back(&o);
    return list;
  }

  void blocks() {
    group(0, "SECTION");
    group(2, "BLOCKS");
    auto it = controls_.find("BLOCK_RECORD");
    if (it != controls_.end()) {
      for (auto h : it->second->owned) {
        const DecodedObject* record = find(h);
        if (!record) continue;
        const DecodedObject* begin = find(record->blockEntity);
        const DecodedObject* end = find(record->endBlock);
        // The BLOCK entity gets the record's blockBegin groups, written after its own groups.
        if (begin) object(*begin, record->handle, &record->blockBegin);
        // The two space records write only BLOCK and ENDBLK here; their entities go to ENTITIES.
        if (record != modelSpace_ && record != paperSpace_)
          for (const DecodedObject* e : blockEntities(*record)) entity(*e, record->handle);
        if (end) object(*end, record->handle);
      }
    }
    group(0, "ENDSEC");
  }

  void entities() {
    group(0, "SECTION");
    group(2, "ENTITIES");
    // Model space first, then paper space; entity() skips anything BLOCKS already wrote.
    for (const DecodedObject* space : {modelSpace_, paperSpace_})
      if (space)
        for (const DecodedObject* e : blockEntities(*space)) entity(*e, space->handle);
    group(0, "ENDSEC");
  }

  void objects() {
    group(0, "SECTION");
    group(2, "OBJECTS");
    // The root dictionary leads the section, with owner 0.
    if (root_) object(*root_, 0);
    // The rest keep their stored owners; entities that no block or space reached are never
    // written.
    for (const auto& [h, o] : c_.objects)
      if (!o.entity && !written_.count(h)) object(o, o.owner);
    group(0, "ENDSEC");
  }

  const DwgContent& c_;
  std::string out_;
  // The handles already written, which keeps each object to a single appearance.
  std::set<std::uint64_t> written_;
  // Table controls found by findStructure, keyed by table name.
  std::map<std::string, const DecodedObject*> controls_;
  const DecodedObject* root_ = nullptr;
  const DecodedObject* modelSpace_ = nullptr;
  const DecodedObject* paperSpace_ = nullptr;
};

}  // namespace

std::string writeDxfText(const DwgContent& content) {
  return Assembly(content).run();
}

}  // namespace vel::dwg
