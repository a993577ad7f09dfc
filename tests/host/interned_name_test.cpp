// Interned names: read and compared like the strings they stand for, one shared copy per
// spelling whichever thread made it.
#include "host/drawing/interned_name.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/drawing/drawing.h"

namespace vel::host {
namespace {

TEST(InternedName, ReadsAndComparesLikeItsString) {
  const std::string walls = "WALLS";
  const InternedName fromLiteral = "WALLS";
  const InternedName fromString = walls;
  const InternedName fromView = std::string_view(walls);
  for (const InternedName& n : {fromLiteral, fromString, fromView}) {
    EXPECT_EQ(n, fromLiteral);
    EXPECT_EQ(n.data(), fromLiteral.data());  // the one copy
    EXPECT_TRUE(n == "WALLS" && n == walls && n == std::string_view("WALLS"));
    EXPECT_TRUE("WALLS" == n && walls == n);
    EXPECT_EQ(std::string(n), walls);
    EXPECT_EQ(std::string_view(n), walls);
    EXPECT_STREQ(n.c_str(), "WALLS");
  }
  // Exact spelling, as with strings: case-insensitive matching stays with the callers that want it.
  EXPECT_NE(fromLiteral, InternedName("Walls"));
  EXPECT_NE(fromLiteral, "Walls");
  EXPECT_LT(InternedName("A"), InternedName("B"));
  EXPECT_LT(InternedName("A"), "B");

  InternedName empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty, "");
  EXPECT_EQ(empty, InternedName(std::string()));
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_STREQ(empty.c_str(), "");

  InternedName n = "0";
  n = walls;
  EXPECT_EQ(n, "WALLS");
  n = std::string_view("DOORS");
  EXPECT_EQ(n, "DOORS");
  n = "";
  EXPECT_TRUE(n.empty());
}

// Two threads turning the same names (more than a thread's cache holds) get the same copies.
TEST(InternedName, ThreadsInterningTheSameNamesShareOneCopy) {
  constexpr int kNames = 3000;
  auto internAll = [](std::vector<InternedName>& out) {
    for (int i = 0; i < kNames; ++i) out.push_back(InternedName("threads-" + std::to_string(i)));
  };
  std::vector<InternedName> a, b;
  std::thread first(internAll, std::ref(a));
  std::thread second(internAll, std::ref(b));
  first.join();
  second.join();
  ASSERT_EQ(a.size(), b.size());
  for (int i = 0; i < kNames; ++i) {
    EXPECT_EQ(a[i].data(), b[i].data()) << i;
    EXPECT_EQ(a[i], "threads-" + std::to_string(i));
  }
}

// Copies of an entity share its names; renaming the copy's layer leaves the original's.
TEST(InternedName, EntityCopiesShareNamesUntilOneIsChanged) {
  Entity original;
  original.type = "LINE";
  original.layer = std::string("WALLS");
  EXPECT_EQ(original.linetype, "ByLayer");  // the defaults are names too
  EXPECT_EQ(original.layer, "WALLS");

  Entity copy = original;
  EXPECT_EQ(copy.layer.data(), original.layer.data());
  EXPECT_EQ(copy.type.data(), original.type.data());
  copy.layer = "DOORS";
  EXPECT_EQ(original.layer, "WALLS");
  EXPECT_EQ(copy.layer, "DOORS");
}

}  // namespace
}  // namespace vel::host
