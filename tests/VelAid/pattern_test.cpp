// The wildcard matcher on a table of names and patterns, and the exported pattern test that
// lower-cases both sides and passes over empty patterns.
#include <gtest/gtest.h>

#include <string>

#include "VelAid/pattern_match.h"
#include "vel/velaid.h"

namespace vel {
namespace {

struct Case {
  const char16_t* name;
  const char16_t* pattern;
  bool matches;
};

class Wildcard : public ::testing::TestWithParam<Case> {};

TEST_P(Wildcard, MatchesTheWholeNameOrNothing) {
  const Case& c = GetParam();
  EXPECT_EQ(aid::matchesPattern(c.name, c.pattern), c.matches)
      << "name " << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name))
      << " pattern "
      << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Wildcard,
    ::testing::Values(
        // plain characters and the whole-name rule
        Case{u"plan.dwg", u"plan.dwg", true}, Case{u"plan.dwg", u"plan", false},
        Case{u"plan", u"plan.dwg", false}, Case{u"", u"", true}, Case{u"a", u"", false},
        // ? and *
        Case{u"plan.dwg", u"*.dwg", true}, Case{u"plan", u"*.dwg", false},
        Case{u"plan.", u"*.", true}, Case{u"plan", u"*.", false}, Case{u"", u"*", true},
        Case{u"ab", u"a?", true}, Case{u"a", u"a?", false}, Case{u"abc", u"a*c", true},
        Case{u"abcbc", u"a*bc", true}, Case{u"abcbd", u"a*bc", false}, Case{u"ac", u"a**c", true},
        // # is one digit and nothing else
        Case{u"s1.dwg", u"s#.dwg", true}, Case{u"sa.dwg", u"s#.dwg", false},
        Case{u"s12.dwg", u"s#.dwg", false}, Case{u"s12.dwg", u"s##.dwg", true},
        // lists, ranges, negation
        Case{u"b", u"[abc]", true}, Case{u"d", u"[abc]", false}, Case{u"m", u"[a-z]", true},
        Case{u"5", u"[a-z]", false}, Case{u"5", u"[a-c0-9]", true}, Case{u"-", u"[-a]", true},
        Case{u"-", u"[a-]", true}, Case{u"b", u"[a-]", false}, Case{u"x.dwg", u"[!a]*", true},
        Case{u"a.dwg", u"[!a]*", false}, Case{u"q", u"[!a-c]", true}, Case{u"b", u"[!a-c]", false},
        Case{u"", u"[!a]*", false},
        // wildcards are themselves inside brackets
        Case{u"*", u"[*]", true}, Case{u"x", u"[*]", false}, Case{u"?", u"[?]", true},
        Case{u"#", u"[#]", true}, Case{u"1", u"[#]", false}, Case{u"[", u"[[]", true},
        Case{u"a]", u"a]", true}, Case{u"!", u"!", true},
        // malformed patterns match nothing
        Case{u"[", u"[", false}, Case{u"a", u"[a", false}, Case{u"b", u"[c-a]", false},
        // character codes, not case folding: callers lower-case first
        Case{u"PLAN.DWG", u"*.dwg", false}, Case{u"图纸.dwg", u"??.dwg", true}));

TEST(IsPattern, IgnoresLetterCaseOnBothSides) {
  VArray<Text> patterns(0, {u"*.DWG"});
  EXPECT_EQ(IsPattern(u"PLAN.Dwg", patterns), kTrue);
  VArray<Text> negated(0, {u"[!p]*"});
  EXPECT_EQ(IsPattern(u"Plan.dwg", negated), kFalse);
  EXPECT_EQ(IsPattern(u"Site.dwg", negated), kTrue);
}

TEST(IsPattern, MatchesAnyPatternAndPassesOverEmptyOnes) {
  VArray<Text> patterns(3, {u"", u"*.dxf", u"", u"*.dwg"});
  EXPECT_EQ(IsPattern(u"a.dwg", patterns), kTrue);
  EXPECT_EQ(IsPattern(u"a.pdf", patterns), kFalse);
  VArray<Text> allEmpty(0, {u"", u""});
  EXPECT_EQ(IsPattern(u"", allEmpty), kFalse);
  EXPECT_EQ(IsPattern(u"a", allEmpty), kFalse);
  VArray<Text> empty(0, {});
  EXPECT_EQ(IsPattern(u"a.dwg", empty), kFalse);
  VArray<Text> neverSized;
  EXPECT_EQ(IsPattern(u"a.dwg", neverSized), kFalse);
}

// Stars that could each take any part of a long name: the matcher must answer without trying
// every way of splitting the name.
TEST(IsPattern, ManyStarsOnALongNameAnswerAtOnce) {
  Text name(20000, u'a');
  EXPECT_FALSE(aid::matchesPattern(name, u"*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(aid::matchesPattern(name + u'b', u"*a*a*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
}  // namespace vel
