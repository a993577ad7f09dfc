/*
 * Joins what the reader loaded but left apart. Each block takes the handle, preserved tags and
 * insertion units of the BLOCK_RECORD with the same name, matched without regard to case. Each
 * layout takes the name of the block whose record its AcDbLayout 330 tag points at. Blocks whose
 * record names an original, in extended data or through a representation object, take that
 * original's name as effective name. After this linking, linkBlocks walks every block's INSERTs
 * depth-first and fails at the line of any INSERT that closes a cycle.
 */
#include "host/dxf/block_links.h"

#include <algorithm>

#include "host/dxf/dxf_failure.h"
#include "host/dxf/encoding.h"
#include "host/dxf/values.h"
#include "vel/platform/ascii.h"
#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

using namespace vel::host;

// A name from preserved tags, which keep \U+ escapes.
std::string nameOf(std::string_view v) {
  return toUtf8(decodeText(v, TextCodec{65001}));
}

// Returns the first tag value with this code, or an empty view if there is none. With a subclass
// name, only tags after a 100 tag of that name count; any other 100 tag closes the region until
// that name appears again. 100 tags themselves are never returned.
std::string_view firstValue(const PreservedTags& tags, int code,
                            std::string_view afterSubclass = {}) {
  bool in = afterSubclass.empty();
  for (const auto& t : tags) {
    if (t.code == 100)
      in = afterSubclass.empty() || t.value == afterSubclass;
    else if (in && t.code == code)
      return t.value;
  }
  return {};
}

// The handle after "1001 AcDbBlockRepBTag" in a block record's extended data.
Handle repBTag(const PreservedTags& tags) {
  bool in = false;
  for (const auto& t : tags) {
    // A later 1001 tag for another application ends the match. A missing or unparsable 1005 gives
    // 0, which callers take as no original.
    if (t.code == 1001)
      in = t.value == "AcDbBlockRepBTag";
    else if (in && t.code == 1005)
      return parseHandle(t.value).value_or(0);
  }
  return 0;
}

void linkRecordsAndLayouts(Drawing& d, const BlockRecordFields& fields) {
  // Keys are upper-cased because block names match without regard to case; with duplicate names
  // the last record wins. nameByRecord keeps the decoded name as written.
  std::unordered_map<std::string, const RawObject*> recordByName;
  std::unordered_map<Handle, std::string> nameByRecord;
  for (const auto& t : d.otherTables) {
    if (t.name != "BLOCK_RECORD") continue;
    for (const auto& r : t.records) {
      std::string name = nameOf(firstValue(r.preserved, 2));
      recordByName[ascii::toUpper(name)] = &r;
      nameByRecord[r.handle] = name;
    }
  }
  std::unordered_map<std::string, BlockPtr> blockByName;
  for (const auto& b : d.blocks) {
    blockByName[ascii::toUpper(b->name)] = b;
    // The match is by name, not handle. The record's tags are copied into the block so the writer
    // can emit the record again.
    if (auto it = recordByName.find(ascii::toUpper(b->name)); it != recordByName.end()) {
      b->blockRecord.handle = it->second->handle;
      b->blockRecord.preserved = it->second->preserved;
      if (auto read = fields.find(b->blockRecord.handle); read != fields.end())
        b->insertionUnits = read->second.insertionUnits;
    }
  }

  for (auto& l : d.layouts) {
    // The owning record is the 330 after the AcDbLayout marker; if it is absent, 0 is looked up.
    Handle rec = parseHandle(firstValue(l.preserved, 330, "AcDbLayout")).value_or(0);
    // A layout whose record is unknown keeps its blockName, unless it is named Model, which falls
    // back to *Model_Space.
    if (auto it = nameByRecord.find(rec); it != nameByRecord.end())
      l.blockName = it->second;
    else if (l.name == "Model")
      l.blockName = "*Model_Space";
    if (auto b = blockByName.find(ascii::toUpper(l.blockName)); b != blockByName.end())
      b->second->layoutName = l.name;
  }
  // Puts the Model layout first; the other layouts keep their relative order.
  std::stable_partition(d.layouts.begin(), d.layouts.end(),
                        [](const Layout& l) { return l.name == "Model"; });
  for (auto& b : d.blocks) {
    // Layout blocks that no layout claimed get a default: *MODEL_SPACE in any case gets Model, and
    // every other one gets Layout1.
    if (!b->isLayout || !b->layoutName.empty()) continue;
    b->layoutName = ascii::toUpper(b->name) == "*MODEL_SPACE" ? "Model" : "Layout1";
  }

  // Dynamic blocks: the anonymous block's record names the original in its extended data, or a
  // representation object in the record's extension dictionary does.
  std::unordered_map<Handle, Handle> ownerOf, originalOfRecord;
  for (const auto& o : d.objects) {
    ownerOf[o.handle] = parseHandle(firstValue(o.preserved, 330)).value_or(0);
  }
  for (const auto& o : d.objects) {
    // The representation object names the original record in a 340 tag. Its owner is the extension
    // dictionary, whose owner is the block record, so two lookups in ownerOf are needed. For
    // example, object 3A owned by dictionary 3B owned by record 1F maps 1F to the parsed 340.
    std::string_view orig = firstValue(o.preserved, 340, "AcDbBlockRepresentationData");
    if (orig.empty()) continue;
    auto dict = ownerOf.find(o.handle);
    if (dict == ownerOf.end()) continue;
    auto rec = ownerOf.find(dict->second);
    // If the dictionary is not itself among the objects, nothing is stored.
    Handle recordHandle = rec != ownerOf.end() ? rec->second : 0;
    if (recordHandle) originalOfRecord[recordHandle] = parseHandle(orig).value_or(0);
  }
  for (auto& b : d.blocks) {
    // The extended-data tag takes precedence; the representation object is consulted only when it
    // yields 0.
    Handle original = repBTag(b->blockRecord.preserved);
    if (!original) {
      auto it = originalOfRecord.find(b->blockRecord.handle);
      if (it != originalOfRecord.end()) original = it->second;
    }
    // effectiveName is set only when the original is a known record; otherwise it is left as it
    // was.
    if (auto it = nameByRecord.find(original); original && it != nameByRecord.end())
      b->effectiveName = it->second;
  }
}

// Three-state depth-first search. Open blocks are exactly those on the stack, so reaching an Open
// block again means a cycle. Done blocks were fully checked and are skipped. INSERTs naming no
// known block are ignored.
void refuseLoops(const Drawing& d, const InsertTags& inserts, const TagStream& file) {
  std::unordered_map<std::string, const Block*> byName;
  for (const auto& b : d.blocks) byName[ascii::toUpper(b->name)] = b.get();
  enum class State { New, Open, Done };
  // operator[] gives New for a block not yet seen, since New is the first enumerator.
  std::unordered_map<const Block*, State> state;
  // Depth-first without recursion: a hostile file may nest blocks a hundred thousand deep.
  struct Frame {
    const Block* block;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  for (const auto& root : d.blocks) {
    if (state[root.get()] != State::New) continue;
    stack.push_back({root.get()});
    state[root.get()] = State::Open;
    while (!stack.empty()) {
      // f is not used after the push below, which may reallocate the vector.
      Frame& f = stack.back();
      if (f.next == f.block->entities.size()) {
        state[f.block] = State::Done;
        stack.pop_back();
        continue;
      }
      const Entity* e = f.block->entities[f.next++].get();
      const auto* ins = std::get_if<Insert>(&e->data);
      if (!ins) continue;
      auto it = byName.find(ascii::toUpper(ins->name));
      if (it == byName.end()) continue;
      State s = state[it->second];
      if (s == State::Open) {
        std::string chain;
        // The chain runs from the frame of the reached block to the top of the stack. For a stack
        // A, B, C where C inserts B it reads B → C → B; a block inserting itself gives A → A.
        auto from = std::find_if(stack.begin(), stack.end(),
                                 [&](const Frame& x) { return x.block == it->second; });
        for (auto p = from; p != stack.end(); ++p) chain += p->block->name + " → ";
        chain += ins->name;
        // Uses the INSERT's recorded offset; when the INSERT is not in the map the line is 0 and
        // is left out.
        auto at = inserts.find(e);
        failAt(file.fileName(), at != inserts.end() ? file.lineAt(at->second) : 0,
               u"块互相包含, 形成循环 (" + fromUtf8(chain) + u")");
      }
      if (s == State::New) {
        state[it->second] = State::Open;
        stack.push_back({it->second});
      }
    }
  }
}

}  // namespace

void linkBlocks(Drawing& d, const InsertTags& inserts, const BlockRecordFields& records,
                const TagStream& file) {
  linkRecordsAndLayouts(d, records);
  refuseLoops(d, inserts, file);
}

}  // namespace vel::dxf
