#include "vel/platform/desktop_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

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

// Another program's "Save As" dialog as the save-dialog helper meets it: the file name box sits
// inside a combo box inside a combo box extension, the buttons directly in the dialog.
class FakeSaveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = desktop->createTopLevel(u"另存为", u"#32770");
    WindowHandle comboEx = desktop->createChild(dialog, u"", u"ComboBoxEx32");
    WindowHandle combo = desktop->createChild(comboEx, u"", u"ComboBox");
    edit = desktop->createChild(combo, u"图纸.pdf", u"Edit");
    save = desktop->createChild(dialog, u"保存(&S)", u"Button");
    cancel = desktop->createChild(dialog, u"取消", u"Button");
  }
  std::shared_ptr<InMemoryDesktop> desktop = makeInMemoryDesktop();
  WindowHandle dialog = 0, edit = 0, save = 0, cancel = 0;
};

TEST_F(FakeSaveDialog, ChildrenComeInOrderAndDescendantsEachBeforeItsOwn) {
  std::vector<Text> classes;
  for (WindowHandle w : descendantWindows(*desktop, dialog))
    classes.push_back(desktop->className(w));
  EXPECT_EQ(classes,
            (std::vector<Text>{u"ComboBoxEx32", u"ComboBox", u"Edit", u"Button", u"Button"}));
  auto children = desktop->childWindows(dialog);
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[1], save);
  EXPECT_EQ(children[2], cancel);
  EXPECT_TRUE(desktop->childWindows(edit).empty());
  EXPECT_EQ(desktop->topLevelWindows(), std::vector<WindowHandle>{dialog});  // children are not
  EXPECT_EQ(desktop->text(save), u"保存(&S)");
  EXPECT_EQ(desktop->textLength(save), 6);  // UTF-16 units
  EXPECT_EQ(desktop->className(dialog), u"#32770");
}

TEST_F(FakeSaveDialog, TypingAFileNameIsASetTextMessageTheDesktopKeeps) {
  desktop->setText(edit, u"/tmp/out/图纸-001.pdf");
  EXPECT_EQ(desktop->text(edit), u"/tmp/out/图纸-001.pdf");
  EXPECT_EQ(desktop->textLength(edit), 19);
  EXPECT_EQ(desktop->sentMessages(),
            (std::vector<SentMessage>{
                {edit, SentMessage::Kind::kSetText, u"/tmp/out/图纸-001.pdf", {}}}));
}

// A click is the button going down and then up on the same window; the points travel as sent.
// Presses are written "Sd" (left button down on Save), "Cu" (up on Cancel) and so on.
TEST_F(FakeSaveDialog, ClicksAreDownThenUpOnTheSameWindow) {
  struct Case {
    const char* presses;
    int saveClicks;
    int cancelClicks;
  };
  const Case cases[] = {
      {"Sd Su", 1, 0},
      {"Su", 0, 0},        // a release without a press
      {"Sd", 0, 0},        // still held
      {"Sd Cu", 0, 0},     // slid off to another button
      {"Sd Cd Cu", 0, 1},  // pressed again elsewhere before the release
      {"Sd Su Sd Su Su", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presses);
    desktop = makeInMemoryDesktop();
    SetUp();
    std::vector<SentMessage> expected;
    int n = 0;
    for (std::string_view rest = c.presses; rest.size() >= 2;
         rest.remove_prefix(std::min<std::size_t>(3, rest.size()))) {
      WindowHandle button = rest[0] == 'S' ? save : cancel;
      bool down = rest[1] == 'd';
      ClientPoint at{++n, 2 * n};
      if (down)
        desktop->leftButtonDown(button, at);
      else
        desktop->leftButtonUp(button, at);
      expected.push_back(
          {button,
           down ? SentMessage::Kind::kLeftButtonDown : SentMessage::Kind::kLeftButtonUp,
           {},
           at});
    }
    EXPECT_EQ(desktop->clickCount(save), c.saveClicks);
    EXPECT_EQ(desktop->clickCount(cancel), c.cancelClicks);
    EXPECT_EQ(desktop->sentMessages(), expected);
  }
}

TEST_F(FakeSaveDialog, AClickReactionMayCloseTheDialog) {
  int saved = 0;
  desktop->onClick(save, [&] {
    ++saved;
    desktop->destroy(dialog);  // runs outside the desktop's lock
  });
  desktop->setText(edit, u"图纸-001.pdf");
  desktop->leftButtonDown(save, {});
  desktop->leftButtonUp(save, {});
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(desktop->topLevelWindows().empty());
  // Everything inside went with it; messages to gone windows are neither delivered nor kept.
  EXPECT_EQ(desktop->text(edit), u"");
  EXPECT_EQ(desktop->className(save), u"");
  EXPECT_TRUE(desktop->childWindows(dialog).empty());
  desktop->setText(edit, u"晚了");
  desktop->leftButtonUp(save, {});
  EXPECT_EQ(desktop->sentMessages().size(), 3u);
  EXPECT_EQ(desktop->createChild(dialog, u"", u"Edit"), 0u);
}

TEST_F(FakeSaveDialog, AHiddenWindowHidesWhatIsInsideItAndStaysEnumerated) {
  desktop->setVisible(dialog, false);
  EXPECT_FALSE(desktop->isVisible(dialog));
  EXPECT_FALSE(desktop->isVisible(edit));
  EXPECT_EQ(desktop->topLevelWindows(), std::vector<WindowHandle>{dialog});
  EXPECT_EQ(descendantWindows(*desktop, dialog).size(), 5u);

  desktop->setVisible(dialog, true);
  desktop->setVisible(cancel, false);
  EXPECT_TRUE(desktop->isVisible(edit));
  EXPECT_FALSE(desktop->isVisible(cancel));
  desktop->destroy(cancel);
  EXPECT_FALSE(desktop->isVisible(cancel));
  EXPECT_EQ(desktop->childWindows(dialog).size(), 2u);
}

// Only top-level windows take the focus; activating a child changes nothing.
TEST_F(FakeSaveDialog, ActivatesTopLevelWindowsOnly) {
  WindowHandle main = desktop->createTopLevel(u"Velora", u"FLTK");
  desktop->activate(dialog);
  desktop->activate(save);
  EXPECT_EQ(desktop->activeWindow(), dialog);
  EXPECT_EQ(desktop->topLevelWindows(), (std::vector<WindowHandle>{dialog, main}));
  desktop->destroy(dialog);
  EXPECT_EQ(desktop->activeWindow(), 0u);
}

}  // namespace
}  // namespace vel
