#include <gtest/gtest.h>
#include "vel/platform/text.h"

#include "host/drawing/selection_filter.h"
#include "host/drawing/wildcard.h"
#include "vel/host.h"

namespace vel::host {
namespace {

struct WildcardCase {
  const char16_t* pattern;
  const char16_t* text;
  bool match;
};

TEST(Wildcard, Table) {
  const WildcardCase cases[] = {
      {u"TK*", u"tk-a3", true},  // case-insensitive prefix
      {u"TK*", u"XTK", false},
      {u"A?C", u"ABC", true},
      {u"A?C", u"AC", false},
      {u"F#", u"F7", true},  // digit
      {u"F#", u"FX", false},
      {u"@1", u"b1", true},  // letter
      {u"@1", u"21", false},
      {u"A.B", u"A-B", true},  // neither letter nor digit
      {u"A.B", u"A1B", false},
      {u"~TK*", u"FRAME", true},  // negation
      {u"~TK*", u"TK1", false},
      {u"[AB]1", u"b1", true},
      {u"[A-C]#", u"D1", false},
      {u"[~A-C]#", u"D1", true},
      {u"`*U*", u"*U12", true},  // escaped star is literal
      {u"`*U*", u"XU12", false},
      {u"FRAME,TK*", u"tk2", true},  // alternatives
      {u"FRAME,TK*", u"other", false},
      {u"[,]X", u",X", true},  // a comma inside a set is a member
      {u"*", u"", true},
      {u"", u"", true},
      {u"图框*", u"图框A3", true},
      {u"*a*b*c", u"xaxbxbxc", true},  // backtracking over several stars
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchWildcard(c.pattern, c.text), c.match)
        << "pattern " << toUtf8(c.pattern) << " text " << toUtf8(c.text);
  }
}

Variant codes(std::vector<Integer> v) {
  return Variant::fromIntegers(v);
}
Variant values(std::vector<Variant> v) {
  return Variant(VariantArray(0, std::move(v)));
}

FilterSubject insert(const char16_t* name, const char16_t* layer, bool attributes) {
  FilterSubject s;
  s.type = u"INSERT";
  s.name = name;
  s.layer = layer;
  s.layout = u"Model";
  s.attributesFollow = attributes;
  return s;
}

TEST(SelectionFilter, Table) {
  FilterSubject frame = insert(u"TK-A3", u"图框", true);
  FilterSubject plain = insert(u"BOLT", u"0", false);
  FilterSubject line;
  line.type = u"LINE";
  line.layer = u"图框";
  struct Case {
    const char* note;
    std::vector<Integer> c;
    std::vector<Variant> v;
    bool frame, plain, line;
  };
  const Case cases[] = {
      {"type", {0}, {u"INSERT"}, true, true, false},
      {"type wildcard list", {0}, {u"LINE,TEXT"}, false, false, true},
      {"block name", {0, 2}, {u"INSERT", u"tk*"}, true, false, false},
      {"layer", {8}, {u"图框"}, true, false, true},
      {"attributes follow", {0, 66}, {u"INSERT", Integer(1)}, true, false, false},
      {"or", {-4, 2, 2, -4}, {u"<or", u"BOLT", u"TK*", u"or>"}, true, true, false},
      {"not", {-4, 0, -4}, {u"<not", u"INSERT", u"not>"}, false, false, true},
      {"nested",
       {-4, -4, 0, 8, -4, -4, 2, -4, -4},
       {u"<or", u"<and", u"LINE", u"图框", u"and>", u"<not", u"~BOLT", u"not>", u"or>"},
       false,
       true,
       true},
  };
  for (const auto& c : cases) {
    auto f = SelectionFilter::parse(codes(c.c), values(c.v));
    EXPECT_EQ(f.matches(frame), c.frame) << c.note;
    EXPECT_EQ(f.matches(plain), c.plain) << c.note;
    EXPECT_EQ(f.matches(line), c.line) << c.note;
  }
}

TEST(SelectionFilter, NoFilterMatchesEverything) {
  auto f = SelectionFilter::parse(Variant(), Variant());
  EXPECT_TRUE(f.empty());
  EXPECT_TRUE(f.matches(FilterSubject{}));
}

TEST(SelectionFilter, MalformedArraysAreInvalidInput) {
  struct Case {
    const char* note;
    Variant c, v;
  };
  const Case cases[] = {
      {"lengths differ", codes({0, 8}), values({u"LINE"})},
      {"codes without values", codes({0}), Variant()},
      {"unclosed group", codes({-4, 0}), values({u"<or", u"LINE"})},
      {"wrong closer", codes({-4, 0, -4}), values({u"<or", u"LINE", u"and>"})},
      {"not with two operands", codes({-4, 0, 8, -4}), values({u"<not", u"A", u"B", u"not>"})},
      {"unknown operator", codes({-4, 0}), values({u"<nand", u"LINE"})},
      {"text code with number", codes({8}), values({Integer(3)})},
      {"unsupported code", codes({999}), values({u"x"})},
  };
  for (const auto& c : cases) {
    try {
      SelectionFilter::parse(c.c, c.v);
      ADD_FAILURE() << c.note << ": accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), acad::herr::kInvalidInput) << c.note;
      EXPECT_FALSE(f.description().empty()) << c.note;
    }
  }
}

}  // namespace
}  // namespace vel::host
