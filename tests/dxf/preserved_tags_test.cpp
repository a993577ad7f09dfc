// Preserved tags that stay in the file's bytes: read back exactly as the tokenizer cut them, and
// never left pointing into a buffer that is gone.
#include "host/drawing/preserved_tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dxf/fixtures.h"
#include "host/drawing/entity_edit.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace vel::dxf {
namespace {

using namespace vel::host;
using test::withEntities;

struct Layout {
  const char* name;
  std::string record;  // one LINE record as a file may lay it out
};

// Line ends, padded or signed group codes, empty values and spaces inside values all come back
// as the tags the tokenizer saw, whether the list is walked in the file or copied out.
TEST(PreservedTags, ReadInPlaceAsTheTokenizerCutThem) {
  const Tags expected{{5, "2A"}, {8, "L 1 "}, {1000, ""}, {-3, "x"}, {10, "1.5"}, {20, "2"}};
  const Layout layouts[] = {
      {"LF", "0\nLINE\n5\n2A\n8\nL 1 \n1000\n\n-3\nx\n10\n1.5\n20\n2\n"},
      {"CR LF",
       "0\r\nLINE\r\n5\r\n2A\r\n8\r\nL 1 \r\n1000\r\n\r\n-3\r\nx\r\n10\r\n1.5\r\n20\r\n2\r\n"},
      {"padded codes", "  0\nLINE\n  5\n2A\n\t8 \nL 1 \n1000\n\n -3\nx\n +10\n1.5\n 20\n2\n"},
  };
  for (const auto& l : layouts) {
    Drawing d = readDxf(withEntities(l.record), "t.dxf");
    const Entity& e = *modelSpace(d)->entities.at(0);
    EXPECT_TRUE(e.preserved.inFile()) << l.name;
    EXPECT_EQ(e.preserved.tags(), expected) << l.name;
    EXPECT_EQ(e.preserved, expected) << l.name;
    EXPECT_EQ(e.preserved.size(), expected.size()) << l.name;
  }
}

// A code page file keeps ASCII records in place and decodes the others to UTF-8 once.
TEST(PreservedTags, CodePageRecordsAreDecodedOnce) {
  std::string bytes =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_936\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nTEXT\n5\n30\n8\n0\n10\n0\n20\n0\n40\n1\n1\n\xBD\xE1\xB9\xB9\n"
      "0\nTEXT\n5\n31\n8\n0\n10\n0\n20\n0\n40\n1\n1\nABC\n"
      "0\nENDSEC\n0\nEOF\n";
  Drawing d = readDxf(bytes, "gbk.dxf");
  const auto& es = modelSpace(d)->entities;
  ASSERT_EQ(es.size(), 2u);
  EXPECT_FALSE(es[0]->preserved.inFile());
  EXPECT_EQ(es[0]->preserved.tags().back(), (DxfTag{1, "结构"}));
  EXPECT_TRUE(es[1]->preserved.inFile());
  std::string saved = writeDxf(d);
  EXPECT_NE(saved.find("\n  1\n\xBD\xE1\xB9\xB9\n"), std::string::npos);  // GBK again
}

// Entities outlive the drawing (and the bytes) they were read from: copied into another
// drawing, edited there and saved, they still write every tag, then read back the same.
TEST(PreservedTags, EntitiesOutliveTheirFileBuffer) {
  const std::string record = "0\nLINE\n5\n40\n8\nWALLS\n999\nkept\n10\n1\n20\n2\n11\n3\n21\n4\n";
  EntityPtr moved, untouched;
  {
    Drawing source = readDxf(withEntities(record + record), "a.dxf");
    moved = modelSpace(source)->entities.at(0);
    untouched = modelSpace(source)->entities.at(1);
  }  // the drawing and its reading buffers are gone; the entities' tags must not be
  Drawing target = makeEmptyDrawing();
  modelSpace(target)->entities = {moved, untouched};
  ASSERT_TRUE(transformEntity(target, *moved, Similarity{{0, 0, 0}, 1, {10, 0, 0}}));

  Drawing back = readDxf(writeDxf(target), "b.dxf");
  const auto& es = modelSpace(back)->entities;
  ASSERT_EQ(es.size(), 2u);
  EXPECT_EQ(es[1]->preserved, untouched->preserved);
  EXPECT_EQ(std::get<Line>(es[0]->data).start, (Vec3{11, 2, 0}));
  Tags edited = es[0]->preserved.tags();
  EXPECT_NE(std::find(edited.begin(), edited.end(), DxfTag{999, "kept"}), edited.end());
  EXPECT_NE(std::find(edited.begin(), edited.end(), DxfTag{8, "WALLS"}), edited.end());
}

// Editing a list in the file copies it out first; the copy and the original stay independent.
TEST(PreservedTags, EditCopiesOutOfTheFile) {
  Drawing d = readDxf(withEntities("0\nPOINT\n5\n50\n8\nA\n10\n1\n20\n2\n"), "t.dxf");
  Entity& e = *modelSpace(d)->entities.at(0);
  PreservedTags copy = e.preserved;
  e.preserved.edit()[1].value = "B";
  EXPECT_FALSE(e.preserved.inFile());
  EXPECT_TRUE(copy.inFile());
  EXPECT_EQ(e.preserved, (Tags{{5, "50"}, {8, "B"}, {10, "1"}, {20, "2"}}));
  EXPECT_EQ(copy, (Tags{{5, "50"}, {8, "A"}, {10, "1"}, {20, "2"}}));
}

// Once the tags are strings, copying an entity (by construction or assignment) copies them too:
// an edit of the copy must not reach the original through a shared list.
TEST(PreservedTags, EditedCopyOfAnEditedEntityLeavesTheOriginal) {
  Drawing d = readDxf(withEntities("0\nPOINT\n5\n50\n8\nA\n10\n1\n20\n2\n"), "t.dxf");
  Entity& original = *modelSpace(d)->entities.at(0);
  original.preserved.edit()[1].value = "B";
  const Tags before = original.preserved.tags();

  Entity constructed = original;
  Entity assigned;
  assigned = original;
  for (Entity* copy : {&constructed, &assigned}) {
    EXPECT_EQ(copy->preserved, before);
    copy->preserved.edit()[1].value = "C";
    copy->preserved.edit().push_back({999, "added"});
  }
  EXPECT_EQ(original.preserved, before);
  EXPECT_EQ(constructed.preserved, assigned.preserved);

  // A list emptied through edit() is empty and walks as empty.
  original.preserved.edit().clear();
  EXPECT_TRUE(original.preserved.empty());
  EXPECT_EQ(original.preserved.size(), 0u);
  EXPECT_EQ(original.preserved.begin(), original.preserved.end());
  EXPECT_EQ(constructed.preserved.size(), before.size() + 1);
}

}  // namespace
}  // namespace vel::dxf
