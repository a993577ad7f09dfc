/*
 * Reads a DXF file's sections into a Drawing in file order. Loader reads each section by name,
 * keeping CLASSES and unknown sections as preserved tag lists, and reads tables, blocks, entities
 * and objects into the model while tracking the highest handle seen. Entities come either from
 * records the stream kept or, for an unkept ENTITIES body, one record at a time. KeptRecords and
 * UnkeptRecords offer the same more/nextType/take calls, so readEntities serves both. After the
 * last section, load warns of a stale $HANDSEED, links blocks and layouts, refuses insert loops
 * and adds the undrawn-entities warning. Broken structure ends the load through failAt.
 */
#include "host/dxf/dxf_reader.h"

#include "host/dxf/block_links.h"
#include "host/dxf/dxf_failure.h"
#include "host/dxf/entity_reader.h"
#include "host/dxf/record_fields.h"
#include "host/dxf/record_reader.h"
#include "host/dxf/record_view.h"
#include "host/dxf/sections.h"
#include "host/dxf/undrawn_tally.h"
#include "vel/platform/ascii.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

using namespace vel::host;

// An entity's record, or one of its followers (VERTEX, ATTRIB, SEQEND), read while the entity's
// own record is still in view.
enum class Slot { Head, Follower };

// Records [k, end) of a run the stream kept.
struct KeptRecords {
  const DxfFile& file;
  const std::vector<Record>& records;
  size_t k;
  size_t end;

  bool more() const { return k < end; }
  std::string_view nextType() const { return records[k].type; }
  // The slot does not matter here: every view points into the kept records, so earlier views stay
  // valid.
  RecordView take(Slot) { return RecordView(file, records[k++]); }
};

// The records of a body the stream did not keep, one at a time, each slot's tags in a buffer of
// its own that the next record of that slot reuses.
class UnkeptRecords {
 public:
  UnkeptRecords(const DxfFile& file, ByteRange body) : file_(file), reader_(file.stream(), body) {}

  bool more() const { return reader_.more(); }
  std::string_view nextType() const { return reader_.nextType(); }
  // Heads and followers use separate buffers, so an entity's head view survives while its
  // followers are read. A second take of the same slot overwrites the tags the previous view of
  // that slot points at.
  RecordView take(Slot slot) {
    std::vector<RawTag>& tags = slot == Slot::Head ? head_ : follower_;
    std::string_view type = reader_.nextType();
    reader_.read(tags);
    return RecordView(file_, tags.data(),
                      Record{type, Range{0, static_cast<std::uint32_t>(tags.size())}});
  }

 private:
  const DxfFile& file_;
  RecordReader reader_;
  std::vector<RawTag> head_, follower_;
};

class Loader {
 public:
  explicit Loader(const DxfFile& f) : f_(f) {}

  Drawing load() {
    for (const Section& sec : f_.sections()) {
      if (sec.name == "HEADER")
        header(sec);
      else if (sec.name == "CLASSES")
        d_.classes = tags(sec.body);
      else if (sec.name == "TABLES")
        tables(sec);
      else if (sec.name == "BLOCKS")
        blocks(sec);
      else if (sec.name == "ENTITIES")
        entities(sec);
      else if (sec.name == "OBJECTS")
        objects(sec);
      else
        d_.otherSections.push_back({sec.name, tags(sec.body)});
    }
    // The writer starts new handles above this value.
    d_.maxHandleSeen = maxHandle_;
    warnOfStaleHandleSeed();
    // Uses the INSERT offsets and BLOCK_RECORD fields collected while reading, so it must follow
    // every section.
    linkBlocks(d_, insertTags_, blockRecords_, f_.stream());
    if (auto undrawn = undrawnEntitiesWarning(d_)) d_.warnings.push_back(std::move(*undrawn));
    return std::move(d_);
  }

 private:
  // A seed at or below a handle in use would give that handle out again. New handles start above
  // the highest one whatever the seed says (allocateHandle); the user learns the file was
  // inconsistent, since the program that wrote it may have more wrong.
  void warnOfStaleHandleSeed() {
    // No warning if no handle was read or the variable is absent. Otherwise it warns when the seed
    // is unparsable or not above the highest handle. For example, with the highest handle at 42
    // and a seed of 40, it warns that new handles start at 43.
    const HeaderVariable* seedVariable = findHeader(d_, "$HANDSEED");
    if (maxHandle_ == 0 || !seedVariable) return;
    std::optional<Handle> seed = parseHandle(headerValue(d_, "$HANDSEED"));
    if (seed && *seed > maxHandle_) return;
    d_.warnings.push_back("$HANDSEED " + headerValue(d_, "$HANDSEED") + " 不大于文件中已用的句柄 " +
                          formatHandle(maxHandle_) + "：新句柄从 " + formatHandle(maxHandle_ + 1) +
                          " 开始");
  }

  Tags tags(Range r) const {
    Tags out;
    out.reserve(r.size());
    for (auto i = r.begin; i < r.end; ++i)
      out.push_back({f_.stream()[i].code, preservedValue(f_, f_.stream().value(i))});
    return out;
  }

  // Keeps the handle and tags of anything read, and raises the highest handle seen.
  template <class P>
  void keep(const RecordView& r, P& p) {
    p.handle = r.handle();
    p.preserved = r.preserved();
    maxHandle_ = std::max(maxHandle_, p.handle);
  }

  void header(const Section& sec) {
    const TagStream& s = f_.stream();
    // Each code 9 tag starts a variable, and the tags after it are its values. A value before any
    // 9 fails.
    for (auto i = sec.body.begin; i < sec.body.end; ++i) {
      if (s[i].code == 9) {
        d_.header.push_back({std::string(s.value(i)), {}});
      } else if (!d_.header.empty()) {
        d_.header.back().values.push_back({s[i].code, preservedValue(f_, s.value(i))});
      } else {
        failAt(s.fileName(), s.line(i), u"HEADER 段应以组码 9 (变量名) 开始");
      }
    }
  }

  void tables(const Section& sec) {
    auto recs = splitRecords(f_.stream(), sec.body);
    // Each pass reads one TABLE head, its records and its ENDTAB; k ends just past the ENDTAB.
    for (size_t k = 0; k < recs.size();) {
      RecordView head(f_, recs[k]);
      if (head.type() != "TABLE")
        failAt(f_.stream().fileName(), head.line(), u"此处应为 “0 TABLE”");
      std::string name;
      // The table name comes from the head's first code 2 tag. If there is none, the name is empty
      // and the table goes to otherTables.
      for (auto i = head.begin(); i < head.end(); ++i)
        if (head.code(i) == 2) {
          name = std::string(head.raw(i));
          break;
        }
      TableHead th;
      keep(head, th);
      RawTable* raw = nullptr;
      // A second LAYER, STYLE or LTYPE table replaces the head but appends its records to the same
      // list.
      if (name == "LAYER")
        d_.layerTable = th;
      else if (name == "STYLE")
        d_.styleTable = th;
      else if (name == "LTYPE")
        d_.linetypeTable = th;
      else {
        d_.otherTables.push_back({name, th, {}});
        // Stays valid while this table's records are read, since nothing else is pushed onto
        // otherTables meanwhile.
        raw = &d_.otherTables.back();
      }
      for (++k; k < recs.size() && recs[k].type != "ENDTAB"; ++k) {
        RecordView r(f_, recs[k]);
        if (name == "LAYER")
          d_.layers.push_back(layer(r));
        else if (name == "STYLE")
          d_.textStyles.push_back(style(r));
        else if (name == "LTYPE")
          d_.linetypes.push_back(linetype(r));
        else {
          RawObject o;
          o.type = std::string(r.type());
          keep(r, o);
          // Record fields are kept by handle for linkBlocks; the raw record is still stored whole.
          if (name == "BLOCK_RECORD") readFields(r, blockRecordFields(), blockRecords_[o.handle]);
          raw->records.push_back(std::move(o));
        }
      }
      // Running out of records before ENDTAB fails at the TABLE head's line.
      if (k == recs.size())
        failAt(f_.stream().fileName(), head.line(), u"表 " + fromUtf8(name) + u" 缺少 ENDTAB");
      ++k;
    }
  }

  Layer layer(const RecordView& r) {
    Layer l;
    keep(r, l);
    readFields(r, layerFields(), l);
    return l;
  }

  TextStyle style(const RecordView& r) {
    TextStyle t;
    keep(r, t);
    readFields(r, styleFields(), t);
    return t;
  }

  Linetype linetype(const RecordView& r) {
    Linetype t;
    keep(r, t);
    readFields(r, linetypeFields(), t);
    // Every 49 tag among the interpreted tags becomes the next pattern element, in order.
    for (auto i = r.begin(); i < r.interpretedEnd(); ++i)
      if (r.code(i) == 49) t.pattern.push_back(r.real(i));
    return t;
  }

  // Entities of a record run (a block's body or the ENTITIES section), with their followers.
  // `add` gets each entity with the view of its own record, still valid then.
  template <class Records, class Add>
  void readEntities(Records& recs, const Add& add) {
    // A polyline takes a run of VERTEX records and then an optional SEQEND. An insert takes a run
    // of ATTRIB records and a SEQEND only if at least one ATTRIB was read; otherwise a following
    // SEQEND is read as an entity of its own on the next pass.
    while (recs.more()) {
      RecordView r = recs.take(Slot::Head);
      EntityPtr e = readEntity(r);
      maxHandle_ = std::max(maxHandle_, e->handle);
      if (auto* pl = std::get_if<Polyline>(&e->data)) {
        while (recs.more() && recs.nextType() == "VERTEX") {
          pl->vertices.push_back(readVertex(recs.take(Slot::Follower)));
          maxHandle_ = std::max(maxHandle_, pl->vertices.back().handle);
        }
        if (recs.more() && recs.nextType() == "SEQEND") keep(recs.take(Slot::Follower), pl->seqEnd);
      } else if (auto* ins = std::get_if<Insert>(&e->data)) {
        while (recs.more() && recs.nextType() == "ATTRIB") {
          ins->attributes.push_back(readEntity(recs.take(Slot::Follower)));
          maxHandle_ = std::max(maxHandle_, ins->attributes.back()->handle);
        }
        if (!ins->attributes.empty() && recs.more() && recs.nextType() == "SEQEND")
          keep(recs.take(Slot::Follower), ins->seqEnd);
      }
      // Called after the followers, with the head view, which stays valid because followers use
      // the other buffer.
      add(std::move(e), r);
    }
  }

  void blocks(const Section& sec) {
    auto recs = splitRecords(f_.stream(), sec.body);
    for (size_t k = 0; k < recs.size();) {
      RecordView head(f_, recs[k]);
      if (head.type() != "BLOCK")
        failAt(f_.stream().fileName(), head.line(), u"此处应为 “0 BLOCK”");
      auto b = std::make_shared<Block>();
      keep(head, *b);
      readBlockHead(head, *b);
      // ENDBLK is found first, so the body is exactly the records in [k, end).
      size_t end = ++k;
      while (end < recs.size() && recs[end].type != "ENDBLK") ++end;
      if (end == recs.size())
        failAt(f_.stream().fileName(), head.line(), u"块 " + fromUtf8(b->name) + u" 缺少 ENDBLK");
      KeptRecords body{f_, recs, k, end};
      readEntities(body, [&](EntityPtr e, const RecordView& r) {
        // The INSERT's offset lets a loop be reported at its line.
        if (std::holds_alternative<Insert>(e->data)) insertTags_[e.get()] = r.offset();
        b->entities.push_back(std::move(e));
      });
      keep(RecordView(f_, recs[end]), b->endBlock);
      k = end + 1;
      d_.blocks.push_back(std::move(b));
    }
  }

  static void readBlockHead(const RecordView& r, Block& b) {
    readFields(r, blockFields(), b);
    // A prefix match, so a name such as *Paper_Space0 also counts as a layout block.
    b.isLayout = ascii::startsWithIgnoreCase(b.name, "*Model_Space") ||
                 ascii::startsWithIgnoreCase(b.name, "*Paper_Space");
  }

  BlockPtr layoutBlock(std::string_view name, std::string_view layoutName) {
    for (const auto& b : d_.blocks)
      if (ascii::equalsIgnoreCase(b->name, name)) return b;
    // R12 files may have no layout blocks; this one is never written as a BLOCK of its own.
    auto b = std::make_shared<Block>();
    b->name = std::string(name);
    b->isLayout = true;
    b->layoutName = std::string(layoutName);
    d_.blocks.push_back(b);
    return b;
  }

  void entities(const Section& sec) {
    // An unkept body means the stream did not keep that section's tags, so its records are read on
    // demand.
    if (sec.unkeptBody) {
      UnkeptRecords recs(f_, *sec.unkeptBody);
      entities(recs);
    } else {
      auto recs = splitRecords(f_.stream(), sec.body);
      KeptRecords kept{f_, recs, 0, recs.size()};
      entities(kept);
    }
  }

  template <class Records>
  void entities(Records& recs) {
    BlockPtr model, paper;
    readEntities(recs, [&](EntityPtr e, const RecordView& r) {
      bool inPaper = false;
      // A 67 tag with value 1 sends the entity to paper space; the last 67 wins, and no 67 means
      // model space.
      for (auto i = r.begin(); i < r.interpretedEnd(); ++i)
        if (r.code(i) == 67) inPaper = r.integer(i) == 1;
      BlockPtr& target = inPaper ? paper : model;
      // Each space's layout block is looked up or created once, at its first entity in this
      // section.
      if (!target)
        target =
            inPaper ? layoutBlock("*Paper_Space", "Layout1") : layoutBlock("*Model_Space", "Model");
      if (std::holds_alternative<Insert>(e->data)) insertTags_[e.get()] = r.offset();
      target->entities.push_back(std::move(e));
    });
  }

  void objects(const Section& sec) {
    for (const Record& rec : splitRecords(f_.stream(), sec.body)) {
      RecordView r(f_, rec);
      RawObject o;
      o.type = std::string(r.type());
      keep(r, o);
      // A LAYOUT is both parsed into a Layout and kept raw. The writer uses the Layout only when
      // it has been modified.
      if (o.type == "LAYOUT") d_.layouts.push_back(readLayout(r));
      d_.objects.push_back(std::move(o));
    }
  }

  Layout readLayout(const RecordView& r) {
    Layout l;
    keep(r, l);
    PlotSettings& p = l.plot;
    std::string_view subclass;
    // Tags are read by the subclass set by the last 100 tag; tags before any subclass marker are
    // ignored.
    for (auto i = r.begin(); i < r.interpretedEnd(); ++i) {
      int c = r.code(i);
      if (c == 100) {
        subclass = r.raw(i);
        continue;
      }
      if (subclass == "AcDbLayout") {
        if (c == 1) l.name = r.text(i);
        if (c == 71) l.tabOrder = static_cast<int>(r.integer(i));
        continue;
      }
      if (subclass != "AcDbPlotSettings") continue;
      switch (c) {
        case 2:
          p.configName = r.text(i);
          break;
        case 4:
          p.canonicalMedia = r.text(i);
          break;
        case 48:
          p.windowLowerLeft[0] = r.real(i);
          break;
        case 49:
          p.windowLowerLeft[1] = r.real(i);
          break;
        case 140:
          p.windowUpperRight[0] = r.real(i);
          break;
        case 141:
          p.windowUpperRight[1] = r.real(i);
          break;
        case 142:
          p.customNumerator = r.real(i);
          break;
        case 143:
          p.customDenominator = r.real(i);
          break;
        case 72:
          p.paperUnits = static_cast<int>(r.integer(i));
          break;
        case 73:
          p.plotRotation = static_cast<int>(r.integer(i));
          break;
        case 74:
          p.plotType = static_cast<int>(r.integer(i));
          break;
        case 75:
          p.standardScale = static_cast<int>(r.integer(i));
          break;
        case 7:
          p.styleSheet = r.text(i);
          break;
        case 70: {
          // Bit flags: for example, 20 = 16 + 4 sets useStandardScale and centerPlot.
          auto flags = r.integer(i);
          p.centerPlot = flags & 4;
          p.useStandardScale = flags & 16;
          p.plotWithPlotStyles = flags & 32;
          p.plotWithLineweights = flags & 128;
          break;
        }
        default:
          break;
      }
    }
    return l;
  }

 private:
  const DxfFile& f_;
  Drawing d_;
  Handle maxHandle_ = 0;
  InsertTags insertTags_;
  BlockRecordFields blockRecords_;
};

}  // namespace

Drawing readDxf(std::string bytes, const std::string& fileName) {
  // The bytes move into file, and the Loader's reference to it stays valid until load returns.
  DxfFile file = DxfFile::forReading(std::move(bytes), fileName);
  return Loader(file).load();
}

Drawing readDxfFile(const std::string& utf8Path) {
  return readDxf(readWholeFile(std::filesystem::path(utf8Path)), utf8Path);
}

}  // namespace vel::dxf
