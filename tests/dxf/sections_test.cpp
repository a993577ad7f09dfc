/*
 * Checks how DxfFile cuts a tag stream into named sections, reads header variables and the
 * version, picks the text codec from $DWGCODEPAGE, and how splitRecords breaks a section body into
 * records at each group 0. Broken files must be refused with a message naming the line, and the
 * same message must come both from the full constructor and from forReading. forReading keeps only
 * a byte range for the ENTITIES body instead of its tags, and the last test checks that range, the
 * tag count and the codec against a full read.
 */
#include "host/dxf/sections.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dxf/failure_matchers.h"
#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

using test::refusal;
using ::testing::HasSubstr;

// Starts with a 999 comment, which is not a section, and has a custom section the reader must
// keep; the TEXT value is code page bytes, not UTF-8.
const char* kSmall =
    "999\ncomment\n"
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_936\n"
    "9\n$EXTMIN\n10\n0.0\n20\n0.0\n30\n0.0\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nTEXT\n5\n2A\n8\n0\n1\n\xBD\xE1\xB9\xB9\n0\nLINE\n5\n2B\n0\nENDSEC"
    "\n"
    "0\nSECTION\n2\nACME_CUSTOM\n0\nTHING\n1\nx\n0\nENDSEC\n"
    "0\nEOF\n";

TEST(Sections, SplitsSectionsAndRecords) {
  DxfFile f(TagStream(kSmall, "s.dxf"));
  ASSERT_EQ(f.sections().size(), 3u);
  EXPECT_EQ(f.sections()[0].name, "HEADER");
  EXPECT_EQ(f.sections()[2].name, "ACME_CUSTOM");
  EXPECT_EQ(f.acadVer(), "AC1015");
  // ANSI_936 in $DWGCODEPAGE yields code page 936.
  EXPECT_EQ(f.codec().codePage, 936);
  auto ext = f.headerVariable("$EXTMIN");
  ASSERT_TRUE(ext);
  // $EXTMIN carries three tags, its 10, 20 and 30 coordinates.
  EXPECT_EQ(ext->size(), 3u);
  EXPECT_FALSE(f.headerVariable("$NOPE"));

  const Section* ents = f.section("ENTITIES");
  ASSERT_NE(ents, nullptr);
  auto recs = splitRecords(f.stream(), ents->body);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].type, "TEXT");
  // The count includes the type tag: 0, 5, 8 and 1, so begin + 3 is the text value.
  EXPECT_EQ(recs[0].tags.size(), 4u);
  EXPECT_EQ(toUtf8(f.text(recs[0].tags.begin + 3)), "结构");
  // The trailer starts at the 0 EOF tag that follows the last ENDSEC.
  EXPECT_EQ(f.stream().value(f.trailer().begin), "EOF");
}

TEST(Sections, RefusesBrokenStructure) {
  struct Case {
    const char* note;
    std::string data;
    const char* message;
  } cases[] = {
      {"empty", "", "文件为空"},
      {"no ENDSEC (truncated)", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n",
       "第 7 行: 段 ENTITIES 没有结束"},
      {"EOF inside a section", "0\nSECTION\n2\nENTITIES\n0\nEOF\n",
       "第 5 行: 段 ENTITIES 没有结束"},
      {"tag outside a section", "0\nLINE\n0\nEOF\n", "第 1 行: 此处应为 “0 SECTION”"},
      {"section without name", "0\nSECTION\n8\nX\n0\nENDSEC\n", "第 1 行: 段缺少名称"},
      {"bad number in a section", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1..2\n0\nENDSEC\n",
       "第 8 行: 组码 10 的值 “1..2” 不是数值"},
      {"no ENDSEC, no last line end", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1",
       "第 9 行: 段 ENTITIES 没有结束"},
      // Several faults: the whole file is cut first, then every number checked, then the
      // structure followed, whichever section the fault lies in.
      {"bad code after a bad number", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n0\nENDSEC\nzz\nA\n",
       "第 11 行: 组码无效"},
      {"bad number after broken structure",
       "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nLINE\n0\nSECTION\n2\nENTITIES\n0\nLINE\n"
       "40\nx\n0\nENDSEC\n",
       "第 16 行: 组码 40 的值 “x” 不是数值"},
      {"broken structure after an entities section",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n2\nX\n0\nEOF\n",
       "第 11 行: 此处应为 “0 SECTION”, 实为 “X”"},
  };
  // Reading keeps no tags of the entities' bodies; the refusals must not change for that.
  for (const auto& c : cases) {
    // The temporary is built only for its refusal; each case has to fail inside the constructor.
    EXPECT_THAT(refusal([&] { DxfFile(TagStream(c.data, "b.dxf")); }), HasSubstr(c.message))
        << c.note;
    EXPECT_THAT(refusal([&] { DxfFile::forReading(c.data, "b.dxf"); }), HasSubstr(c.message))
        << c.note << " (for reading)";
  }
}

TEST(Sections, ReadingLeavesOnlyEntitiesBodiesInTheBytes) {
  DxfFile f = DxfFile::forReading(kSmall, "s.dxf");
  const Section* ents = f.section("ENTITIES");
  ASSERT_TRUE(ents && ents->unkeptBody);
  // The ENTITIES body holds no tags; its bytes run from the first 0 TEXT up to, but not including,
  // the 0 ENDSEC.
  EXPECT_EQ(ents->body.size(), 0u);
  EXPECT_EQ(std::string_view(kSmall).substr(ents->unkeptBody->begin,
                                            ents->unkeptBody->end - ents->unkeptBody->begin),
            "0\nTEXT\n5\n2A\n8\n0\n1\n\xBD\xE1\xB9\xB9\n0\nLINE\n5\n2B\n");
  // Tags of the dropped body are still counted, so the count matches the number of tags in a full
  // read.
  EXPECT_EQ(f.stream().tagCount(), DxfFile(TagStream(kSmall, "s.dxf")).stream().size());
  for (const char* kept : {"HEADER", "ACME_CUSTOM"}) {
    EXPECT_FALSE(f.section(kept)->unkeptBody) << kept;
    EXPECT_GT(f.section(kept)->body.size(), 0u) << kept;
  }
  EXPECT_EQ(f.codec().codePage, 936);
}

}  // namespace
}  // namespace vel::dxf
