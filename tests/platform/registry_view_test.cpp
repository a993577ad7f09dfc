#include "vel/platform/registry_view.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(RegistryView, ReadsWinesRegistryText) {
  RegistryView r = RegistryView::fromText(
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to \\\\Machine\n"
      "#arch=win32\n\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Alpha] 1600000000\n"
      "#time=1d6\n"
      "\"DisplayName\"=\"Alpha \\\"quoted\\\" \\\\ back\"\r\n"
      "\"Size\"=dword:00000010\n"
      "@=\"default\"\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Beta\\\\Inner] 1\n"
      "\"Path\"=str(2):\"%ProgramFiles%\\\\Beta\"\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Gamma] 1\n"
      "\"DisplayName\"=\"\\x4e2d\\x6587 CAD\"\n"
      "\"Broken\n");
  const Text root = u"SOFTWARE\\microsoft\\Windows\\CurrentVersion\\Uninstall";
  EXPECT_EQ(r.subkeys(root), (std::vector<Text>{u"Alpha", u"Beta", u"Gamma"}));
  EXPECT_EQ(r.stringValue(root + u"\\alpha", u"displayname"), u"Alpha \"quoted\" \\ back");
  EXPECT_EQ(r.stringValue(root + u"\\Alpha", u""), u"default");
  EXPECT_EQ(r.stringValue(root + u"\\Alpha", u"Size"), std::nullopt);
  EXPECT_EQ(r.stringValue(root + u"\\Beta\\Inner", u"Path"), u"%ProgramFiles%\\Beta");
  EXPECT_EQ(r.stringValue(root + u"\\Gamma", u"DisplayName"), u"中文 CAD");
  EXPECT_TRUE(r.hasKey(root + u"\\Beta"));
  EXPECT_FALSE(r.hasKey(root + u"\\Delta"));

  r.setStringValue(root + u"\\Delta", u"DisplayName", u"Added");
  EXPECT_EQ(r.subkeys(root).back(), u"Delta");
  EXPECT_TRUE(RegistryView::fromFile("/nonexistent/system.reg").subkeys(root).empty());
}

}  // namespace
}  // namespace vel
