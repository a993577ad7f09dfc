/*
 * Checks the DXF writer against reading: untouched fixtures must write the same tags and reach a
 * fixed point on a second pass. Edited, added and transformed entities must come back with their
 * new values while everything else keeps its tags. Text the code page cannot hold must be escaped.
 * A drawing made from nothing must have complete table records and block records, and writing to a
 * file must give exactly the bytes writeDxf returns or throw Failure.
 */
#include "host/dxf/dxf_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "dxf/fixtures.h"
#include "host/drawing/entity_edit.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/tags.h"
#include "scratch_folder.h"

namespace vel::dxf {
namespace {

using namespace vel::host;
using test::fixture;

// Tag streams compared as code and value bytes; the first difference is reported.
void expectSameTags(const std::string& a, const std::string& b) {
  // Padding and line ends are not compared; only codes and value bytes are, tag by tag.
  TagStream sa(a, "a"), sb(b, "b");
  size_t n = std::min(sa.size(), sb.size());
  for (size_t i = 0; i < n; ++i) {
    if (sa[i].code != sb[i].code || sa.value(i) != sb.value(i)) {
      ADD_FAILURE() << "tag " << i << " (line " << sa.line(i) << "): " << sa[i].code << " “"
                    << sa.value(i) << "” became " << sb[i].code << " “" << sb.value(i) << "”";
      // Stops at the first difference, since every later tag would also be reported after an
      // insertion.
      return;
    }
  }
  EXPECT_EQ(sa.size(), sb.size());
}

class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, UntouchedDrawingWritesTheSameTags) {
  std::string original = fixture(GetParam());
  std::string written = writeDxf(readDxf(original, GetParam()));
  expectSameTags(original, written);
  // And once more from our own output: stable.
  EXPECT_EQ(writeDxf(readDxf(written, "again")), written);
}

INSTANTIATE_TEST_SUITE_P(Dxf, RoundTrip,
                         ::testing::Values("frames_r2000_gbk.dxf", "frames_r2018_utf8.dxf",
                                           "frames_r12.dxf", "hatch_patterns.dxf"));

EntityPtr firstOf(const Block& b, const std::string& type) {
  for (const auto& e : b.entities)
    if (e->type == type) return e;
  return nullptr;
}

class Edits : public ::testing::TestWithParam<const char*> {};

TEST_P(Edits, ChangedAndNewObjectsComeBackAndTheRestStays) {
  std::string original = fixture(GetParam());
  Drawing d = readDxf(original, GetParam());
  // The seed is read before any edit so that the handles of new objects can be checked against it.
  const Handle seed = *parseHandle(headerValue(d, "$HANDSEED"));
  BlockPtr msp = modelSpace(d);

  EntityPtr frame = firstOf(*msp, "INSERT");
  // at(1) is the second attribute of the first INSERT; only its text changes, so its tag must come
  // back as TITLE.
  auto& attr = *std::get<Insert>(frame->data).attributes.at(1);
  std::get<Attrib>(attr.data).text = "基础平面图 №2";
  attr.modified = true;
  EntityPtr line = firstOf(*msp, "LINE");
  std::get<Line>(line->data).start = {1.25, -2.5, 0};
  line->layer = "DIM";
  line->color.aci = 1;
  line->modified = true;
  EntityPtr poly = firstOf(*msp, "LWPOLYLINE");
  std::get<LwPolyline>(poly->data).vertices.push_back({7, 8, 0, 0, 0.5});
  poly->modified = true;
  // A new entity has no handle yet; the writer must give it one at or above the old seed.
  auto text = std::make_shared<Entity>();
  text->type = "TEXT";
  text->layer = "TITLE";
  text->modified = true;
  text->data = SingleText{{"新增 note", {10, 20, 0}, std::nullopt, 3.5}};
  msp->entities.push_back(text);

  Drawing back = readDxf(writeDxf(d), "back.dxf");
  BlockPtr msp2 = modelSpace(back);
  ASSERT_EQ(msp2->entities.size(), msp->entities.size());
  const auto& attrBack = *std::get<Insert>(firstOf(*msp2, "INSERT")->data).attributes.at(1);
  EXPECT_EQ(std::get<Attrib>(attrBack.data).text, "基础平面图 №2");
  EXPECT_EQ(std::get<Attrib>(attrBack.data).tag, "TITLE");
  EntityPtr line2 = firstOf(*msp2, "LINE");
  EXPECT_EQ(std::get<Line>(line2->data).start, (Vec3{1.25, -2.5, 0}));
  // The end point was not edited and must come back unchanged.
  EXPECT_EQ(std::get<Line>(line2->data).end, std::get<Line>(line->data).end);
  EXPECT_EQ(line2->layer, "DIM");
  EXPECT_EQ(line2->color.aci, 1);
  // The handle of an edited entity stays the same.
  EXPECT_EQ(line2->handle, line->handle);
  const auto& verts = std::get<LwPolyline>(firstOf(*msp2, "LWPOLYLINE")->data).vertices;
  // Compared with the size after the push_back, so the added vertex has to be present.
  ASSERT_EQ(verts.size(), std::get<LwPolyline>(poly->data).vertices.size());
  EXPECT_EQ(verts.back().bulge, 0.5);

  const Entity& added = *msp2->entities.back();
  EXPECT_EQ(added.type, "TEXT");
  EXPECT_EQ(std::get<SingleText>(added.data).text, "新增 note");
  EXPECT_EQ(added.layer, "TITLE");
  EXPECT_GE(added.handle, seed);
  // The written seed must move past the handle given to the new text.
  EXPECT_GT(*parseHandle(headerValue(back, "$HANDSEED")), added.handle);

  // Everything nobody touched keeps its tags.
  for (size_t i = 0; i + 1 < msp->entities.size(); ++i) {
    const Entity& before = *msp->entities[i];
    if (before.modified || &before == frame.get()) continue;
    EXPECT_EQ(msp2->entities[i]->preserved, before.preserved) << before.type;
  }
}

INSTANTIATE_TEST_SUITE_P(Dxf, Edits,
                         ::testing::Values("frames_r2000_gbk.dxf", "frames_r2018_utf8.dxf"));

TEST(Writer, KeepsTheCodePageAndEscapesWhatItCannotHold) {
  Drawing d = readDxf(fixture("frames_r2000_gbk.dxf"), "f.dxf");
  auto& e = *std::get<Insert>(firstOf(*modelSpace(d), "INSERT")->data).attributes.at(1);
  std::get<Attrib>(e.data).text = "结构☃";
  e.modified = true;
  std::string out = writeDxf(d);
  // The character code page 936 has no byte for is written as a \U+ escape right after the encoded
  // bytes of the text before it.
  EXPECT_NE(out.find("\xBD\xE1\xB9\xB9\\U+2603"), std::string::npos);
}

TEST(Writer, AMovedAndScaledHatchCarriesItsPatternAlong) {
  Drawing d = readDxf(fixture("hatch_patterns.dxf"), "h.dxf");
  // ANSI33: a continuous family and a dashed one.
  EntityPtr e = modelSpace(d)->entities.at(2);
  // Copied by value so the old pattern can be compared after the entity has been transformed in
  // place.
  const Hatch before = std::get<Hatch>(e->data);
  ASSERT_EQ(before.patternLines.size(), 2u);
  const Tags tagsBefore = e->preserved.tags();
  Similarity s{{10, 20, 0}, 2, {5, -5, 0}};
  ASSERT_TRUE(transformEntity(d, *e, s));

  Drawing back = readDxf(writeDxf(d), "back.dxf");
  const Entity& after = *modelSpace(back)->entities.at(2);
  const Hatch& h = std::get<Hatch>(after.data);
  // Scaling by 2 doubles the pattern scale, the line offsets and every dash length; the angle must
  // stay the same.
  EXPECT_EQ(h.patternScale, 2 * before.patternScale);
  ASSERT_EQ(h.patternLines.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    const HatchPatternLine &was = before.patternLines[k], &is = h.patternLines[k];
    // Each pattern line's base point goes through the same similarity as the geometry.
    Vec3 base = s.apply({was.base.x, was.base.y, 0});
    EXPECT_NEAR(is.base.x, base.x, 1e-9);
    EXPECT_NEAR(is.base.y, base.y, 1e-9);
    EXPECT_NEAR(is.offset.x, 2 * was.offset.x, 1e-9);
    EXPECT_NEAR(is.offset.y, 2 * was.offset.y, 1e-9);
    EXPECT_EQ(is.angle, was.angle);
    ASSERT_EQ(is.dashes.size(), was.dashes.size());
    for (size_t j = 0; j < is.dashes.size(); ++j) EXPECT_EQ(is.dashes[j], 2 * was.dashes[j]);
  }
  // Ensures the dash loop above actually ran for the dashed family.
  EXPECT_EQ(before.patternLines[1].dashes.size(), 2u);
  // Only coordinates and lengths changed, in place.
  const Tags tagsAfter = after.preserved.tags();
  // The tags must stay the same in number and codes, so the values are rewritten in place.
  ASSERT_EQ(tagsAfter.size(), tagsBefore.size());
  for (size_t i = 0; i < tagsBefore.size(); ++i) {
    EXPECT_EQ(tagsAfter[i].code, tagsBefore[i].code);
    // The codes whose values may change under the transform; every other value must stay as read.
    static const std::set<int> changing{10, 20, 41, 43, 44, 45, 46, 49};
    if (!changing.count(tagsBefore[i].code)) {
      EXPECT_EQ(tagsAfter[i].value, tagsBefore[i].value) << tagsBefore[i].code;
    }
  }
}

// Every table record of a drawing the host made from nothing carries a handle, its table as
// owner and its subclasses, as readers of R2000 and later files require; the block records
// the blocks and entities name as owners are there.
TEST(Writer, ADrawingTheHostCreatedHasWholeTableRecords) {
  Drawing d = makeEmptyDrawing();
  Linetype dashed;
  dashed.name = "DASHED";
  dashed.description = "__ __";
  dashed.pattern = {0.5, -0.25};
  d.linetypes.push_back(dashed);
  std::string written = writeDxf(d);
  Drawing back = readDxf(written, "new.dxf");

  auto expectWhole = [](const Preserved& r, Handle table, const char* subclass) {
    // The first four tags must be the handle, the owning table's handle and both subclass markers,
    // in that order.
    EXPECT_NE(r.handle, 0u);
    std::vector<std::pair<int, std::string>> head;
    for (const auto& t : r.preserved)
      if (head.size() < 4) head.push_back({t.code, std::string(t.value)});
    EXPECT_EQ(head, (std::vector<std::pair<int, std::string>>{{5, formatHandle(r.handle)},
                                                              {330, formatHandle(table)},
                                                              {100, "AcDbSymbolTableRecord"},
                                                              {100, subclass}}));
  };
  ASSERT_EQ(back.layers.size(), 1u);
  expectWhole(back.layers[0], back.layerTable.handle, "AcDbLayerTableRecord");
  EXPECT_EQ(back.layers[0].name, "0");
  ASSERT_EQ(back.textStyles.size(), 1u);
  expectWhole(back.textStyles[0], back.styleTable.handle, "AcDbTextStyleTableRecord");
  // The empty drawing supplies three linetypes, so the added DASHED one reads back as the fourth.
  ASSERT_EQ(back.linetypes.size(), 4u);
  for (const auto& l : back.linetypes)
    expectWhole(l, back.linetypeTable.handle, "AcDbLinetypeTableRecord");
  EXPECT_EQ(back.linetypes[3].pattern, dashed.pattern);
  Tags dashedTags = back.linetypes[3].preserved.tags();
  // The dash count 73 must appear once and equal the two pattern entries.
  EXPECT_EQ(std::count_if(dashedTags.begin(), dashedTags.end(),
                          [](const DxfTag& t) { return t.code == 73 && t.value == "2"; }),
            1);
  for (const TableHead* head : {&back.layerTable, &back.styleTable, &back.linetypeTable})
    EXPECT_NE(head->handle, 0u);

  const RawTable* records = nullptr;
  for (const auto& t : back.otherTables)
    if (t.name == "BLOCK_RECORD") records = &t;
  ASSERT_NE(records, nullptr) << "no BLOCK_RECORD table";
  EXPECT_NE(records->head.handle, 0u);
  for (const auto& b : back.blocks) {
    expectWhole(b->blockRecord, records->head.handle, "AcDbBlockTableRecord");
    EXPECT_NE(b->blockRecord.handle, 0u) << b->name;
  }
  // Written again from what was read: the same bytes.
  EXPECT_EQ(writeDxf(back), written);
}

TEST(Writer, WritesFilesWhole) {
  auto dir = vel::testing::makeScratchFolder("vel_dxf_writer_test");
  // The non-ASCII file name tests writing under a path like that.
  auto path = (dir / "图纸.dxf").string();
  Drawing d = readDxf(fixture("frames_r2018_utf8.dxf"), "f.dxf");
  writeDxfFile(d, path);
  EXPECT_EQ(readWholeFile(path), writeDxf(d));
  // Writing into a folder that does not exist must throw Failure.
  EXPECT_THROW(writeDxfFile(d, (dir / "missing" / "x.dxf").string()), Failure);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vel::dxf
