#include "vel/platform/desktop_windows.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override { setDesktopWindows(desktop); }
  void TearDown() override { setDesktopWindows(nullptr); }
  std::shared_ptr<DesktopWindows> desktop = makeInMemoryDesktop();
};

TEST_F(Desktop, ActivatesAnExactTitleBeforeOneThatOnlyBeginsWithIt) {
  WindowHandle longer = desktop->createTopLevel(u"Velora 批量打印 - 图纸.dwg", u"FLTK");
  WindowHandle exact = desktop->createTopLevel(u"Velora 批量打印", u"FLTK");
  desktop->createTopLevel(u"另存为", u"#32770");

  activateWindowByTitle(u"VELORA 批量打印");
  EXPECT_EQ(desktop->activeWindow(), exact);
  desktop->destroy(exact);
  activateWindowByTitle(u"velora");
  EXPECT_EQ(desktop->activeWindow(), longer);
  EXPECT_EQ(desktop->topLevelWindows().front(), longer);  // activation brings it to the top
}

TEST_F(Desktop, NoMatchingWindowIsInvalidCall) {
  desktop->createTopLevel(u"另存为", u"#32770");
  for (const Text& title : {Text(u"打印"), Text(u"另存为 PDF"), Text()}) {
    try {
      activateWindowByTitle(title);
      FAIL() << "no window should match";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), 5);
    }
  }
  EXPECT_EQ(desktop->activeWindow(), 0u);
}

TEST_F(Desktop, TextFollowsSetTextAndAGoneWindowReadsEmpty) {
  WindowHandle w = desktop->createTopLevel(u"保存", u"#32770");
  desktop->setText(w, u"保存打印输出");
  activateWindowByTitle(u"保存打印输出");
  EXPECT_EQ(desktop->text(w), u"保存打印输出");
  desktop->destroy(w);
  EXPECT_EQ(desktop->text(w), u"");
  EXPECT_EQ(desktop->activeWindow(), 0u);
  EXPECT_TRUE(desktop->topLevelWindows().empty());
}

}  // namespace
}  // namespace vel
