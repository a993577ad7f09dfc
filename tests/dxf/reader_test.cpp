#include "host/dxf/dxf_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "dxf/failure_matchers.h"
#include "dxf/fixtures.h"

namespace vel::dxf {
namespace {

using namespace vel::host;
using test::fixture;
using test::refusal;
using test::withEntities;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Counts entities per type name. Callers index the result with operator[], so a type that never
// occurs reads as 0 and fails the EXPECT instead of throwing.
std::map<std::string, int> typeCounts(const Block& b) {
  std::map<std::string, int> n;
  for (const auto& e : b.entities) ++n[e->type];
  return n;
}

// Maps each attribute's tag to its text. std::get throws if e is not an Insert, and a repeated tag
// keeps only the last attribute's text.
std::map<std::string, std::string> attributes(const Entity& e) {
  std::map<std::string, std::string> out;
  for (const auto& a : std::get<Insert>(e.data).attributes) {
    const auto& at = std::get<Attrib>(a->data);
    out[at.tag] = at.text;
  }
  return out;
}

class Fixtures : public ::testing::TestWithParam<const char*> {};

// Both encodings must give the same model: GBK bytes in R2000, UTF-8 in R2018.
TEST_P(Fixtures, FramesWithAttributesAndContent) {
  Drawing d = readDxf(fixture(GetParam()), GetParam());
  BlockPtr msp = modelSpace(d);
  ASSERT_TRUE(msp);
  std::vector<EntityPtr> frames;
  // Title frames are references to blocks whose names start with A, taken in model-space order, so
  // the first two must be A4a and then A4b.
  for (const auto& e : msp->entities)
    if (const auto* ins = std::get_if<Insert>(&e->data); ins && ins->name.starts_with("A"))
      frames.push_back(e);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(std::get<Insert>(frames[0]->data).name, "A4a");
  EXPECT_EQ(std::get<Insert>(frames[1]->data).name, "A4b");
  EXPECT_EQ(attributes(*frames[0]), (std::map<std::string, std::string>{{"DWGNO", "S-01"},
                                                                        {"PAGE", "1"},
                                                                        {"SHEET", "1"},
                                                                        {"SHEETS", "2"},
                                                                        {"TITLE", "结构平面图"}}));
  EXPECT_EQ(attributes(*frames[1])["TITLE"], "建筑立面图");

  auto counts = typeCounts(*msp);
  for (const char* type :
       {"LINE", "CIRCLE", "ARC", "LWPOLYLINE", "ELLIPSE", "TEXT", "MTEXT", "HATCH", "POINT"})
    EXPECT_GE(counts[type], 2) << type;

  // Each flag is ORed over all of model space, so one matching entity is enough. A bulge of -1 is
  // a half-circle segment.
  bool sawChineseText = false, sawBulge = false, sawMText = false;
  for (const auto& e : msp->entities) {
    if (const auto* t = std::get_if<SingleText>(&e->data))
      sawChineseText |= t->text == "轴线 A-1" && t->style == "HZ";
    if (const auto* p = std::get_if<LwPolyline>(&e->data))
      for (const auto& v : p->vertices) sawBulge |= v.bulge == -1;
    if (const auto* m = std::get_if<MText>(&e->data))
      sawMText |= m->text == "说明:\\P1. 混凝土强度等级 C30。\\P2. Rebar HRB400, cover 25 mm.";
    // Every hatch in model space must have a single four-vertex boundary path, so a fixture hatch
    // of any other shape fails here.
    if (const auto* h = std::get_if<Hatch>(&e->data)) {
      ASSERT_EQ(h->paths.size(), 1u);
      EXPECT_EQ(h->paths[0].vertices.size(), 4u);
    }
  }
  EXPECT_TRUE(sawChineseText);
  EXPECT_TRUE(sawBulge);
  EXPECT_TRUE(sawMText);

  // Nested blocks and the attribute definitions of the frames.
  BlockPtr column = findBlock(d, "COLUMN");
  ASSERT_TRUE(column);
  EXPECT_EQ(typeCounts(*column)["INSERT"], 4);
  BlockPtr a3a = findBlock(d, "A3a");
  ASSERT_TRUE(a3a);
  std::vector<std::string> tags;
  for (const auto& e : a3a->entities)
    if (const auto* ad = std::get_if<AttDef>(&e->data)) tags.push_back(ad->tag);
  // ElementsAre also checks order: the definitions must come in the block's record order, not
  // sorted by tag.
  EXPECT_THAT(tags, ElementsAre("DWGNO", "TITLE", "SHEET", "SHEETS", "PAGE"));
  EXPECT_EQ(findLayer(d, "FRAME")->color.aci, 7);
  EXPECT_EQ(findTextStyle(d, "HZ")->fontFile, "simsun.ttf");
  EXPECT_EQ(d.layouts.at(0).name, "Model");
  EXPECT_EQ(msp->layoutName, "Model");
  EXPECT_GT(d.maxHandleSeen, 0u);
}

INSTANTIATE_TEST_SUITE_P(Dxf, Fixtures,
                         ::testing::Values("frames_r2000_gbk.dxf", "frames_r2018_utf8.dxf"));

TEST(Reader, R12PolylinesAndLayoutBlocks) {
  Drawing d = readDxf(fixture("frames_r12.dxf"), "frames_r12.dxf");
  BlockPtr msp = modelSpace(d);
  ASSERT_TRUE(msp);
  const Polyline* pl = nullptr;
  for (const auto& e : msp->entities)
    if (const auto* p = std::get_if<Polyline>(&e->data)) pl = p;
  ASSERT_NE(pl, nullptr);
  ASSERT_EQ(pl->vertices.size(), 4u);
  // 0.4142 is about tan(90°/4), the bulge of a quarter-circle segment. The tight tolerance holds
  // the reader to the file's digits.
  EXPECT_NEAR(pl->vertices[0].bulge, 0.4142, 1e-9);
  EXPECT_TRUE(pl->closed());
  EXPECT_NE(pl->seqEnd.handle, 0u);
}

TEST(Reader, EffectiveNameOfDynamicBlock) {
  Drawing d = readDxf(fixture("frames_r2018_utf8.dxf"), "f.dxf");
  int anonymous = 0;
  // Each anonymous *U block of the dynamic block carries A3b as its effective name, while the
  // block A3b itself has none. The fixture must hold exactly one *U block.
  for (const auto& b : d.blocks)
    if (b->name.starts_with("*U")) {
      ++anonymous;
      EXPECT_EQ(b->effectiveName, "A3b");
    }
  EXPECT_EQ(anonymous, 1);
  EXPECT_EQ(findBlock(d, "A3b")->effectiveName, "");
}

TEST(Reader, RefusesBlocksThatContainThemselves) {
  // refusal also checks the failure's number. The message names the file in quotes, and the cycle
  // ends on the block where it began.
  auto msg = refusal([] { readDxf(fixture("block_loop.dxf"), "block_loop.dxf"); });
  EXPECT_THAT(msg, HasSubstr("“block_loop.dxf” 第 "));
  EXPECT_THAT(msg, HasSubstr("块互相包含, 形成循环 (LOOP_A → LOOP_B → LOOP_A)"));
}

TEST(Reader, RefusesDamagedEntities) {
  struct Case {
    const char* note;
    std::string entities;
    const char* message;
  } cases[] = {
      {"huge vertex count", "0\nLWPOLYLINE\n5\n20\n90\n999999999\n10\n0\n20\n0\n",
       "第 24 行: 数量 999999999 (组码 90) 超出文件所能容纳的范围"},
      {"huge hatch path count", "0\nHATCH\n5\n20\n2\nSOLID\n70\n1\n91\n2147483647\n",
       "数量 2147483647 (组码 91)"},
      {"negative array count", "0\nINSERT\n5\n20\n2\nX\n70\n-4\n", "数量 -4 (组码 70)"},
      {"text for a number", "0\nCIRCLE\n5\n20\n10\n1\n20\n2\n40\nten\n",
       "第 28 行: 组码 40 的值 “ten”"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(refusal([&] { readDxf(withEntities(c.entities), "d.dxf"); }), HasSubstr(c.message))
        << c.note;
}

// The entities are cut from the bytes record by record, while the lines are counted from the
// start of the file only for a failure: a fault far into the section must name its own line.
TEST(Reader, NamesTheLineOfAFaultLateInTheEntities) {
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "0\nLINE\n8\n0\n10\n1.0\n";  // lines 19 to 6018
  struct Case {
    const char* note;
    std::string entity;
    const char* message;
  } cases[] = {
      {"count", "0\nLWPOLYLINE\n5\n20\n90\n999999999\n", "第 6024 行: 数量 999999999"},
      {"number", "0\nCIRCLE\n5\n20\n40\nten\n", "第 6024 行: 组码 40 的值 “ten”"},
      {"reference to its own block", "0\nINSERT\n5\n20\n2\n*Model_Space\n",
       "第 6019 行: 块互相包含, 形成循环 (*Model_Space → *Model_Space)"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(refusal([&] { readDxf(withEntities(lines + c.entity + lines), "d.dxf"); }),
                HasSubstr(c.message))
        << c.note;
}

// A reference's attributes are read after it; the reference's own groups (here its paper space)
// must still be those of its record, not of its followers'.
TEST(Reader, FollowersLeaveTheGroupsOfTheirEntity) {
  // The INSERT's 67 puts it in paper space. The POLYLINE's first VERTEX and its SEQEND also carry
  // 67, yet the polyline and the LINE after it must stay in model space.
  Drawing d = readDxf(
      withEntities("0\nINSERT\n5\n30\n67\n1\n66\n1\n2\nF\n"
                   "0\nATTRIB\n5\n31\n1\nv\n2\nT\n0\nATTRIB\n5\n32\n1\nw\n2\nU\n0\nSEQEND\n5\n33\n"
                   "0\nPOLYLINE\n5\n40\n66\n1\n70\n1\n0\nVERTEX\n5\n41\n67\n1\n10\n1\n20\n2\n"
                   "0\nVERTEX\n5\n42\n10\n3\n20\n4\n0\nSEQEND\n5\n43\n67\n1\n0\nLINE\n5\n44\n"),
      "f.dxf");
  BlockPtr paper = findBlock(d, "*Paper_Space");
  ASSERT_TRUE(paper);
  ASSERT_EQ(paper->entities.size(), 1u);
  const auto& ins = std::get<Insert>(paper->entities[0]->data);
  ASSERT_EQ(ins.attributes.size(), 2u);
  EXPECT_EQ(std::get<Attrib>(ins.attributes[1]->data).text, "w");
  EXPECT_EQ(ins.seqEnd.handle, 0x33u);

  const auto& model = modelSpace(d)->entities;
  ASSERT_EQ(model.size(), 2u);
  const auto& pl = std::get<Polyline>(model[0]->data);
  ASSERT_EQ(pl.vertices.size(), 2u);
  EXPECT_EQ(pl.vertices[1].point, (Vec3{3, 4, 0}));
  EXPECT_EQ(pl.seqEnd.handle, 0x43u);
  EXPECT_EQ(model[1]->handle, 0x44u);
  EXPECT_EQ(model[1]->preserved.tags()[0].value, "44");
}

TEST(Reader, WarnsOfAHandleSeedBelowTheHandlesInUse) {
  // The seed (100) lies below a handle in use (1A0): the drawing loads, new handles start above
  // the highest one, and the repair is reported.
  Drawing d =
      readDxf(withEntities("0\nLINE\n5\n1A0\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"), "seed.dxf");
  // Seed and handles compare as hexadecimal. 0x100 is below 0x1A0, so new handles start at 0x1A0 +
  // 1 = 0x1A1.
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_EQ(d.warnings[0], "$HANDSEED 100 不大于文件中已用的句柄 1A0：新句柄从 1A1 开始");
  EXPECT_EQ(allocateHandle(d), 0x1A1u);

  // Handle 0x20 lies below the seed 0x100, so nothing is repaired and no warning is given.
  Drawing sound = readDxf(withEntities("0\nLINE\n5\n20\n8\n0\n"), "sound.dxf");
  EXPECT_TRUE(sound.warnings.empty());
}

TEST(Reader, ArraysAndAttributesOfAReference) {
  Drawing d = readDxf(
      withEntities("0\nINSERT\n5\n20\n66\n1\n2\nF\n10\n1\n20\n2\n70\n3\n71\n2\n44\n10\n45\n20\n"
                   "0\nATTRIB\n5\n21\n1\n\\U+7ED3\\U+6784\n2\nTITLE\n10\n0\n20\n0\n40\n2\n70\n1\n"
                   "72\n1\n74\n2\n73\n9\n11\n5\n21\n6\n"
                   "0\nSEQEND\n5\n22\n0\nLINE\n5\n23\n"),
      "a.dxf");
  const auto& ents = modelSpace(d)->entities;
  ASSERT_EQ(ents.size(), 2u);
  const auto& ins = std::get<Insert>(ents[0]->data);
  EXPECT_EQ(ins.columns, 3);
  EXPECT_EQ(ins.rows, 2);
  EXPECT_EQ(ins.columnSpacing, 10);
  EXPECT_EQ(ins.rowSpacing, 20);
  ASSERT_EQ(ins.attributes.size(), 1u);
  const auto& at = std::get<Attrib>(ins.attributes[0]->data);
  EXPECT_EQ(at.text, "结构");  // escapes resolved in the interpreted value
  EXPECT_EQ(ins.attributes[0]->preserved.tags()[1].value, "\\U+7ED3\\U+6784");  // kept in preserved
  EXPECT_TRUE(at.invisible());
  EXPECT_EQ(at.valign, 2);  // 74, not the field length in 73
  EXPECT_EQ(at.alignment, (Vec3{5, 6, 0}));
  EXPECT_EQ(ins.seqEnd.handle, 0x22u);
  // maxHandleSeen is the highest handle read, followers included: among 0x20 to 0x23 that is the
  // LINE's.
  EXPECT_EQ(d.maxHandleSeen, 0x23u);
}

}  // namespace
}  // namespace vel::dxf
