// Table records and block heads changed in the model, written and read back: the changed fields
// come back, every other tag of the record keeps its value and place, and the records nobody
// touched are written as read.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "dxf/fixtures.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace vel::dxf {
namespace {

using namespace vel::host;
using test::fixture;
using Codes = std::set<int>;

// Finds the first occurrence only, so each pattern must match text that is in the fixture; a miss
// fails the test and names the pattern that was not found.
void replaceOnce(std::string& s, const std::string& from, const std::string& to) {
  auto at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
}

// frames_r2018_utf8.dxf with what the plain fixture lacks: a locked layer, a locked layer that
// is frozen and off, and a dashed linetype (its handle below the moved seed).
std::string source() {
  std::string s = fixture("frames_r2018_utf8.dxf");
  // Group 70 of TITLE goes from 0 to 4, which sets only the locked bit.
  replaceOnce(s, "  2\nTITLE\n 70\n0\n", "  2\nTITLE\n 70\n4\n");
  // Flags 5 are frozen plus locked, and colour -3 keeps colour 3 while marking the layer off; the
  // checks expect -2 and 5 for the same encoding.
  replaceOnce(s, "  2\nCONTENT\n 70\n0\n 62\n3\n", "  2\nCONTENT\n 70\n5\n 62\n-3\n");
  // The seed is raised to 800 so that the added handle 7F0 lies below it and cannot collide with a
  // handle the writer hands out.
  replaceOnce(s, "$HANDSEED\n  5\nD4\n", "$HANDSEED\n  5\n800\n");
  // The LTYPE record goes before the ENDTAB of the table just ahead of LAYER: two dashes (73 = 2)
  // of 0.5 and -0.25, total length 0.75.
  replaceOnce(s, "  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n",
              "  0\nLTYPE\n  5\n7F0\n330\n2\n100\nAcDbSymbolTableRecord\n100\n"
              "AcDbLinetypeTableRecord\n  2\nDASHED\n 70\n0\n  3\n__ __ __\n 72\n65\n 73\n2\n"
              " 40\n0.75\n 49\n0.5\n 74\n0\n 49\n-0.25\n 74\n0\n  0\nENDTAB\n"
              "  0\nTABLE\n  2\nLAYER\n");
  return s;
}

// The record a case edits and checks, in a drawing.
using Pick = std::function<Preserved&(Drawing&)>;

// Builds a Pick that searches the given member vector of the drawing by name each time it is
// called, so it works on the read-back drawing as well as the source; R must derive from
// Preserved.
template <class R>
Pick named(std::vector<R> Drawing::*list, std::string name) {
  return [list, name](Drawing& d) -> Preserved& {
    for (auto& r : d.*list)
      if (r.name == name) return r;
    // An unknown name throws rather than returning a dangling reference, so a wrong name in a case
    // fails that case alone.
    throw std::runtime_error("no record " + name);
  };
}
Pick blockHead(std::string name) {
  return [name](Drawing& d) -> Preserved& { return *findBlock(d, name); };
}
Pick blockRecord(std::string name) {
  // Picks the block's BLOCK_RECORD entry, which has its own handle and tags, separate from the
  // block head.
  return [name](Drawing& d) -> Preserved& { return findBlock(d, name)->blockRecord; };
}

struct RecordCase {
  const char* name;
  Pick pick;
  std::function<void(Drawing&)> edit;  // changes fields and marks what it changed modified
  // These codes are ignored only on the picked record; every other record must come back exactly.
  Codes changed;                       // the codes whose tags may differ afterwards
  std::function<void(Drawing&)> check;
};

// Returns the value of the first tag with that code, or the text "(absent)" when the record has
// none, so checks can test for a missing tag.
std::string tagValue(const Preserved& p, int code) {
  for (const auto& t : p.preserved)
    if (t.code == code) return std::string(t.value);
  return "(absent)";
}

Layer& layer(Drawing& d, const std::string& name) {
  // The cast holds because the Pick returns the element of Drawing::layers itself.
  return static_cast<Layer&>(named(&Drawing::layers, name)(d));
}

const RecordCase kCases[] = {
    {"FreezeAndSwitchOffALockedLayer",
     named(&Drawing::layers, "TITLE"),
     [](Drawing& d) {
       Layer& l = layer(d, "TITLE");
       l.frozen = true;
       l.on = false;
       // Setting rgb adds a true colour (420) alongside the index colour, which the check expects
       // to stay 2.
       l.color.rgb = 0x123456;
       l.lineweight = 50;
       l.plot = false;
       l.modified = true;
     },
     {70, 62, 420, 370, 290},
     [](Drawing& d) {
       Layer& l = layer(d, "TITLE");
       EXPECT_TRUE(l.frozen);
       EXPECT_FALSE(l.on);
       EXPECT_EQ(l.color.aci, 2);
       EXPECT_EQ(l.color.rgb, 0x123456u);
       EXPECT_EQ(l.lineweight, 50);
       EXPECT_FALSE(l.plot);
       // The locked bit survives: 4 | frozen 1 = 5.
       EXPECT_EQ(tagValue(l, 70), "5");  // still locked
       // Switching off negates the index colour: 2 becomes -2.
       EXPECT_EQ(tagValue(l, 62), "-2");
     }},
    {"ThawAndSwitchOnALockedLayer",
     named(&Drawing::layers, "CONTENT"),
     [](Drawing& d) {
       Layer& l = layer(d, "CONTENT");
       // Confirms that the reader decoded flags 5 and colour -3 from source() as frozen and off
       // before the edit undoes them.
       ASSERT_TRUE(l.frozen);
       ASSERT_FALSE(l.on);
       l.frozen = false;
       l.on = true;
       l.modified = true;
     },
     {70, 62},
     [](Drawing& d) {
       Layer& l = layer(d, "CONTENT");
       EXPECT_FALSE(l.frozen);
       EXPECT_TRUE(l.on);
       EXPECT_EQ(l.color.aci, 3);
       // Thawing clears bit 1 of 5 and leaves the locked 4.
       EXPECT_EQ(tagValue(l, 70), "4");
       // Switching on removes the sign from -3, keeping the index colour 3.
       EXPECT_EQ(tagValue(l, 62), "3");
       EXPECT_EQ(tagValue(l, 290), "(absent)");  // plotting is the default: no tag added
     }},
    {"RenameALayer",
     named(&Drawing::layers, "HATCH"),
     [](Drawing& d) {
       Layer& l = layer(d, "HATCH");
       l.name = "填充";
       l.linetype = "DASHED";
       l.modified = true;
     },
     {2, 6},
     [](Drawing& d) { EXPECT_EQ(layer(d, "填充").linetype, "DASHED"); }},
    {"ChangeATextStyle",
     named(&Drawing::textStyles, "HZ"),
     [](Drawing& d) {
       auto& s = static_cast<TextStyle&>(named(&Drawing::textStyles, "HZ")(d));
       s.fontFile = "simhei.ttf";
       s.bigFontFile = "gbcbig.shx";
       s.widthFactor = 0.7;
       s.oblique = 15;
       s.fixedHeight = 3.5;
       s.flags = 4;
       s.modified = true;
     },
     {3, 4, 40, 41, 50, 70},
     [](Drawing& d) {
       auto& s = static_cast<TextStyle&>(named(&Drawing::textStyles, "HZ")(d));
       EXPECT_EQ(s.fontFile, "simhei.ttf");
       EXPECT_EQ(s.bigFontFile, "gbcbig.shx");
       EXPECT_EQ(s.widthFactor, 0.7);
       EXPECT_EQ(s.oblique, 15);
       EXPECT_EQ(s.fixedHeight, 3.5);
       EXPECT_EQ(s.flags, 4);
     }},
    // The dash run is not a field: it stays as read around the changed description.
    {"DescribeADashedLinetype",
     named(&Drawing::linetypes, "DASHED"),
     [](Drawing& d) {
       auto& l = static_cast<Linetype&>(named(&Drawing::linetypes, "DASHED")(d));
       // The reader must have turned the 49 tags of the record into the pattern; the edit changes
       // only the description.
       ASSERT_EQ(l.pattern, (std::vector<double>{0.5, -0.25}));
       l.description = "— — —";
       l.modified = true;
     },
     {3},
     [](Drawing& d) {
       auto& l = static_cast<Linetype&>(named(&Drawing::linetypes, "DASHED")(d));
       EXPECT_EQ(l.description, "— — —");
       EXPECT_EQ(l.pattern, (std::vector<double>{0.5, -0.25}));
     }},
    {"MoveABlockBase",
     blockHead("BOLT"),
     [](Drawing& d) {
       BlockPtr b = findBlock(d, "BOLT");
       b->base = {1.5, -2, 0.25};
       b->xrefPath = "parts/bolt.dxf";
       b->modified = true;
     },
     {10, 20, 30, 1},
     [](Drawing& d) {
       BlockPtr b = findBlock(d, "BOLT");
       EXPECT_EQ(b->base, (Vec3{1.5, -2, 0.25}));
       EXPECT_EQ(b->xrefPath, "parts/bolt.dxf");
     }},
    {"SetABlockRecordsUnits",
     blockRecord("COLUMN"),
     [](Drawing& d) {
       // The units are carried by the block record, so it is that record's flag that is set and
       // its group 70 that may change.
       BlockPtr b = findBlock(d, "COLUMN");
       b->insertionUnits = 4;
       b->blockRecord.modified = true;
     },
     {70},
     [](Drawing& d) { EXPECT_EQ(findBlock(d, "COLUMN")->insertionUnits, 4); }},
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.name;
}

class RecordRoundTrip : public ::testing::TestWithParam<RecordCase> {};

// Keeps the tags whose code is not in the set, in their original order, so the comparison still
// checks positions of the untouched tags.
Tags without(const Tags& tags, const Codes& codes) {
  Tags out;
  for (const auto& t : tags)
    if (!codes.count(t.code)) out.push_back(t);
  return out;
}

// Every record of the interpreted tables and every block head and record, by handle.
std::map<Handle, Tags> recordsOf(Drawing& d) {
  std::map<Handle, Tags> out;
  for (auto& l : d.layers) out[l.handle] = l.preserved.tags();
  for (auto& s : d.textStyles) out[s.handle] = s.preserved.tags();
  for (auto& l : d.linetypes) out[l.handle] = l.preserved.tags();
  for (auto& b : d.blocks) {
    out[b->handle] = b->preserved.tags();
    out[b->blockRecord.handle] = b->blockRecord.preserved.tags();
  }
  return out;
}

TEST_P(RecordRoundTrip, ChangedFieldsComeBackAndEveryOtherTagStays) {
  const RecordCase& c = GetParam();
  Drawing d = readDxf(source(), "source.dxf");
  // The handle is taken before the edit, since an edit such as a rename would change what the Pick
  // finds.
  const Handle handle = c.pick(d).handle;
  ASSERT_NE(handle, 0u);
  std::map<Handle, Tags> before = recordsOf(d);
  c.edit(d);
  // An ASSERT inside the edit lambda only leaves the lambda, so the test stops here when the edit
  // found unexpected input.
  if (::testing::Test::HasFatalFailure()) return;

  Drawing back = readDxf(writeDxf(d), "back.dxf");
  // The round trip must add no warnings of its own.
  EXPECT_EQ(back.warnings, d.warnings);
  c.check(back);
  std::map<Handle, Tags> after = recordsOf(back);
  // Equal sizes with every old handle present means no record was lost, added or merged.
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [h, tags] : before) {
    ASSERT_TRUE(after.count(h)) << h;
    if (h == handle)
      EXPECT_EQ(without(after[h], c.changed), without(tags, c.changed));
    else
      EXPECT_EQ(after[h], tags) << "record " << formatHandle(h) << " changed";
  }
}

// Test names come from the case names, which therefore have to be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(Records, RecordRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vel::dxf
