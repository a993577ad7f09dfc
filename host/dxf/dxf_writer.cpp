/*
 * Writes a Drawing back out as DXF text. Writer first writes every section after the header into a
 * separate buffer, giving fresh handles from next_ to anything without one. It then writes HEADER
 * with $HANDSEED set to the next free handle, followed by the buffered body and EOF. Unchanged
 * items go out from their preserved tags, while modified or new ones get tags built by the
 * entity_tags functions. Text is re-encoded into the drawing's code page unless it is pure ASCII
 * or the code page is 65001.
 */
#include "host/dxf/dxf_writer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "host/dxf/encoding.h"
#include "host/dxf/entity_tags.h"
#include "host/dxf/tag_writer.h"
#include "vel/platform/ascii.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

using namespace vel::host;

bool ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

class Writer {
 public:
  explicit Writer(const Drawing& d)
      : d_(d),
        codec_(codecFor(headerValue(d, "$ACADVER"), headerValue(d, "$DWGCODEPAGE"))),
        out_(false) {
    ctx_.r2000 = isR2000(headerValue(d, "$ACADVER"));
    // Takes the largest of the seed (1 if unparsable), one past the highest handle read, and 1.
    // For example, a seed of 48 with 64 seen starts at 65.
    next_ = std::max<Handle>(
        {parseHandle(headerValue(d, "$HANDSEED")).value_or(1), d.maxHandleSeen + 1, 1});
  }

  std::string write() {
    // Sections after the header first: new objects take handles, and the header's $HANDSEED
    // must come out above all of them.
    TagWriter body(false);
    // While swapped, section() writes into the body buffer; the second swap restores the header
    // buffer.
    std::swap(out_, body);
    // R2000 and later files always get CLASSES and OBJECTS, even when empty.
    if (!d_.classes.empty() || ctx_.r2000) section("CLASSES", [&] { tags(d_.classes); });
    tables();
    blocks();
    section("ENTITIES", [&] { entitiesOfLayouts(); });
    if (!d_.objects.empty() || ctx_.r2000) section("OBJECTS", [&] { objects(); });
    for (const auto& s : d_.otherSections) section(s.name, [&] { tags(s.tags); });
    std::swap(out_, body);

    // A drawing without header variables gets no HEADER section, and so no $HANDSEED.
    if (!d_.header.empty()) section("HEADER", [&] { header(); });
    out_.bytes() += body.bytes();
    out_.tag(0, "EOF");
    return std::move(out_.bytes());
  }

 private:
  static bool isR2000(std::string_view ver) {
    // A plain string comparison: AC1015 and later codes sort at or above it, and strings shorter
    // than six characters count as older.
    return ver.size() >= 6 && ver.substr(0, 6) >= "AC1015";
  }

  void tag(int code, std::string_view utf8) {
    if (codec_.codePage == 65001 || ascii(utf8))
      out_.tag(code, utf8);
    else
      out_.tag(code, encodeText(fromUtf8(utf8), codec_));
  }
  template <class List>
  void tags(const List& ts) {
    for (const auto& t : ts) tag(t.code, t.value);
  }
  template <class List>
  void object(std::string_view type, const List& ts) {
    out_.tag(0, type);
    tags(ts);
  }
  template <class F>
  void section(std::string_view name, F&& body) {
    out_.tag(0, "SECTION");
    out_.tag(2, name);
    body();
    out_.tag(0, "ENDSEC");
  }
  // Every call with 0 uses up the next handle.
  Handle handleFor(Handle h) { return h ? h : next_++; }

  void header() {
    for (const auto& v : d_.header) {
      out_.tag(9, v.name);
      // $HANDSEED becomes a single code 5 tag whenever its stored value is missing or differs from
      // next_. A header without the variable does not gain it.
      bool moved = v.name == "$HANDSEED" &&
                   (v.values.empty() || parseHandle(v.values.front().value) != next_);
      if (moved)
        out_.tag(5, formatHandle(next_));
      else
        tags(v.values);
    }
  }

  // The head as read, or built for a table the host created; its handle, owner of the records.
  Handle tableHead(std::string_view name, const TableHead& head, std::size_t records) {
    if (!head.preserved.empty()) {
      object("TABLE", head.preserved);
      return head.handle;
    }
    Handle h = handleFor(head.handle);
    object("TABLE", tableHeadTags(name, h, records, ctx_));
    return h;
  }

  template <class R, class F>
  void table(std::string_view name, const TableHead& head, const std::vector<R>& records,
             std::string_view recordType, F&& recordTags) {
    // A table with neither a read head nor records is left out.
    if (head.preserved.empty() && records.empty()) return;
    Handle owner = tableHead(name, head, records.size());
    for (const auto& r : records)
      object(recordType,
             recordTags(r, r.preserved.empty() ? handleFor(r.handle) : r.handle, owner, ctx_));
    out_.tag(0, "ENDTAB");
  }

  void tables() {
    bool any = !d_.layers.empty() || !d_.textStyles.empty() || !d_.linetypes.empty() ||
               !d_.otherTables.empty();
    if (!any) return;
    section("TABLES", [&] {
      // The order DXF writers use: VPORT, LTYPE, LAYER, STYLE, then the rest as read.
      for (const auto& t : d_.otherTables)
        if (t.name == "VPORT") rawTable(t);
      table("LTYPE", d_.linetypeTable, d_.linetypes, "LTYPE", linetypeTags);
      table("LAYER", d_.layerTable, d_.layers, "LAYER", layerTags);
      table("STYLE", d_.styleTable, d_.textStyles, "STYLE", styleTags);
      bool anyBlockRecords = false;
      for (const auto& t : d_.otherTables)
        if (t.name != "VPORT") {
          if (t.name == "BLOCK_RECORD") {
            blockRecords(t);
            anyBlockRecords = true;
          } else {
            rawTable(t);
          }
        }
      // A drawing the host created has none: its blocks and entities name their records as
      // owners, so the records must be there.
      if (!anyBlockRecords && ctx_.r2000 && !d_.blocks.empty())
        blockRecords(RawTable{"BLOCK_RECORD", {}, {}});
    });
  }

  void rawTable(const RawTable& t) {
    object("TABLE", t.head.preserved);
    for (const auto& r : t.records) object(r.type, r.preserved);
    out_.tag(0, "ENDTAB");
  }

  // Block records follow the blocks: changed or new blocks bring their own record.
  void blockRecords(const RawTable& t) {
    // A read record is rebuilt from its block only when that block's record is marked modified;
    // otherwise it goes out as read. Blocks left without a written record then get one.
    Handle table = tableHead("BLOCK_RECORD", t.head, d_.blocks.size());
    std::unordered_set<Handle> written;
    for (const auto& r : t.records) {
      const Block* owner = nullptr;
      for (const auto& b : d_.blocks)
        if (b->blockRecord.handle == r.handle) owner = b.get();
      if (owner && owner->blockRecord.modified)
        object("BLOCK_RECORD", blockRecordTags(*owner, r.handle, table));
      else
        object(r.type, r.preserved);
      written.insert(r.handle);
    }
    for (const auto& b : d_.blocks) {
      // Blocks with handle 0, or with a handle not in the table, get a record here.
      if (b->blockRecord.handle && written.count(b->blockRecord.handle)) continue;
      Handle h = recordHandle(*b);
      object("BLOCK_RECORD", blockRecordTags(*b, h, table));
    }
    out_.tag(0, "ENDTAB");
  }

  // Kept per block, so BLOCK, entities and BLOCK_RECORD all name the same new handle.
  Handle recordHandle(const Block& b) {
    if (b.blockRecord.handle) return b.blockRecord.handle;
    auto [it, fresh] = newRecords_.try_emplace(&b, 0);
    if (fresh) it->second = next_++;
    return it->second;
  }

  bool isEntitiesLayout(const Block& b) const {
    return ascii::equalsIgnoreCase(b.name, "*Model_Space") ||
           ascii::equalsIgnoreCase(b.name, "*Paper_Space");
  }

  void blocks() {
    // BLOCKS is written only if some block was read or changed.
    bool any = std::any_of(d_.blocks.begin(), d_.blocks.end(),
                           [](const BlockPtr& b) { return !b->preserved.empty() || b->modified; });
    if (!any) return;
    section("BLOCKS", [&] {
      for (const auto& b : d_.blocks) {
        if (b->preserved.empty() && !b->modified) continue;  // a layout block R12 never had
        WriteContext ctx = ctx_;
        ctx.owner = ctx_.r2000 ? recordHandle(*b) : 0;
        object("BLOCK", blockTags(*b, handleFor(b->handle), ctx));
        // Entities of *Model_Space and *Paper_Space go to ENTITIES; other layout-named blocks such
        // as *Paper_Space0 keep theirs here.
        if (!isEntitiesLayout(*b))
          for (const auto& e : b->entities) entity(*e, ctx);
        object("ENDBLK", endBlockTags(*b, handleFor(b->endBlock.handle), ctx));
      }
    });
  }

  void entitiesOfLayouts() {
    for (const auto& b : d_.blocks) {
      if (!isEntitiesLayout(*b)) continue;
      WriteContext ctx = ctx_;
      ctx.owner = ctx_.r2000 ? recordHandle(*b) : 0;
      ctx.paperSpace = ascii::equalsIgnoreCase(b->name, "*Paper_Space");
      for (const auto& e : b->entities) entity(*e, ctx);
    }
  }

  void entity(const Entity& e, const WriteContext& ctx) {
    Handle h = handleFor(e.handle);
    // The type read from the file wins; otherwise it is derived from the entity's data.
    std::string_view type = e.type.empty() ? dxfTypeName(e.data) : std::string_view(e.type);
    // Unchanged objects go out straight from their preserved tags, without a copy to patch.
    if (!e.preserved.empty() && !e.modified)
      object(type, e.preserved);
    else
      object(type, entityTags(e, h, ctx));
    if (const auto* pl = std::get_if<Polyline>(&e.data)) {
      for (const auto& v : pl->vertices) {
        if (!v.preserved.empty() && !v.modified)
          object("VERTEX", v.preserved);
        else
          object("VERTEX", vertexTags(v, handleFor(v.handle), ctx));
      }
      // A polyline always gets a SEQEND built from its tags, even when it has no vertices.
      object("SEQEND", seqEndTags(pl->seqEnd, handleFor(pl->seqEnd.handle), ctx));
    } else if (const auto* ins = std::get_if<Insert>(&e.data); ins && !ins->attributes.empty()) {
      WriteContext attribs = ctx;
      for (const auto& a : ins->attributes) entity(*a, attribs);
      object("SEQEND", seqEndTags(ins->seqEnd, handleFor(ins->seqEnd.handle), ctx));
    }
  }

  void objects() {
    for (const auto& o : d_.objects) {
      const Layout* layout = nullptr;
      // A LAYOUT is rebuilt only when the matching Layout is modified; otherwise it goes out as
      // read.
      if (o.type == "LAYOUT")
        for (const auto& l : d_.layouts)
          if (l.handle == o.handle && l.modified) layout = &l;
      if (layout)
        object(o.type, layoutTags(*layout));
      else
        object(o.type, o.preserved);
    }
  }

  const Drawing& d_;
  TextCodec codec_;
  TagWriter out_;
  WriteContext ctx_;
  Handle next_ = 1;
  std::unordered_map<const Block*, Handle> newRecords_;
};

}  // namespace

std::string writeDxf(const Drawing& d) {
  return Writer(d).write();
}

void writeDxfFile(const Drawing& d, const std::string& utf8Path) {
  // The whole text is built in memory before writeFileAtomically is called.
  writeFileAtomically(std::filesystem::path(utf8Path), writeDxf(d));
}

}  // namespace vel::dxf
