/*
 * Checks the lookup from a Windows version triple to a release name, the case-blind test of
 * whether a system appears in a supported list, and the search of the uninstall registry for an
 * installed host program.
 */
#include "Setup/WinAPI.h"

#include <gtest/gtest.h>

namespace vel::setup {
namespace {

// Each case is platformId, major and minor; platform 1 covers the 9x names and 2 the NT names.
TEST(GetOSName, FollowsTheTableOfReleases) {
  struct Case {
    OsVersion v;
    Text name;
  };
  // An unlisted version on a known platform gives empty text, and an unknown platform gives
  // "Failed"; the name "Mellinnium" is matched exactly as written.
  const Case cases[] = {
      {{1, 4, 0}, u"Windows 95"},
      {{1, 4, 10}, u"Windows 98"},
      {{1, 4, 90}, u"Windows Mellinnium"},
      {{1, 4, 3}, u""},
      {{2, 3, 51}, u"Windows NT 3.51"},
      {{2, 4, 0}, u"Windows NT 4.0"},
      {{2, 5, 0}, u"Windows 2000"},
      {{2, 5, 1}, u"Windows XP"},
      {{2, 5, 2}, u"Windows Server 2003"},
      {{2, 6, 0}, u"Windows Vista"},
      {{2, 6, 1}, u"Windows 7"},
      {{2, 6, 2}, u""},
      {{2, 10, 0}, u""},
      {{0, 5, 1}, u"Failed"},
      {{3, 6, 1}, u"Failed"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(getOSName(c.v), c.name) << c.v.platformId << "." << c.v.major << "." << c.v.minor;
  // An empty version gives empty text, not "Failed", unlike platform 0 with version 5.1.
  EXPECT_EQ(getOSName(OsVersion{}), u"");  // what Linux reports
}

TEST(IsSystemSupported, ComparesWithoutLetterCaseAndPassesUnnamedSystems) {
  // The list may be separated with "、", and case is ignored on both sides.
  EXPECT_TRUE(isSystemSupported(u"windows xp、Windows 7", u"Windows XP"));
  EXPECT_FALSE(isSystemSupported(u"Windows XP", u"Windows 7"));
  // An empty system name passes any list, while "Failed" passes only a list that contains it.
  EXPECT_TRUE(isSystemSupported(u"Windows XP", u""));
  EXPECT_FALSE(isSystemSupported(u"Windows XP", u"Failed"));
  EXPECT_TRUE(isSystemSupported(u"Failed, all", u"Failed"));
}

TEST(FindInstalledProgram, SkipsBracedKbAndUpdateEntries) {
  // Every entry here is skipped: a braced key, a key starting with KB, a display name with
  // "Update", and a key without DisplayName even though its name holds AutoCAD.
  const char* reg = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{90120000-0030}] 1600000000
"DisplayName"="AutoCAD 2004"

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KB2345 AutoCAD] 1600000000
"DisplayName"="Hotfix"

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Patch] 1600000000
"DisplayName"="AutoCAD Update 3"

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NoName AutoCAD] 1600000000
"Publisher"="x"
)";
  RegistryView registry = RegistryView::fromText(reg);
  EXPECT_FALSE(findInstalledProgram(registry, u"AutoCAD"));

  // The longer of key name and display name is searched: here the display name.
  registry.setStringValue(Text(kUninstallKey) + u"\\ACAD", u"DisplayName",
                          u"autocad 2008 简体中文");
  EXPECT_TRUE(findInstalledProgram(registry, u"AutoCAD"));

  RegistryView keyNamed = RegistryView::fromText(
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\AutoCAD 2007 Chs]\n"
      "\"DisplayName\"=\"ACAD\"\n");
  // Here the key name is longer than "ACAD", so the key name is searched and matches.
  EXPECT_TRUE(findInstalledProgram(keyNamed, u"AutoCAD"));
  RegistryView shorterKey = RegistryView::fromText(
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\AutoCAD]\n"
      "\"DisplayName\"=\"Drawing program 2007\"\n");
  EXPECT_FALSE(findInstalledProgram(shorterKey, u"AutoCAD"));  // the longer text lacks it
}

}  // namespace
}  // namespace vel::setup
