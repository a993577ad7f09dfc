/*
 * Shows message boxes on an Xvfb of the suite's own and acts on them from a timeout that fires
 * inside the box's own event loop. act records the title, the button captions in child order and
 * which one is the return button, then either sends Enter as a shortcut or fires the window's
 * close callback. When the box is still shown after that callback, a second timeout presses its
 * first button so that show() can return. The cases check each style's captions, default button
 * and results for Enter and for the close box, and a second test checks that a box is centred over
 * a program window already open.
 */
#include "vel/platform/fltk/fltk_message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xvfb_server.h"

namespace vel {
namespace {

// What a user saw of a box and did with it, from inside the box's own event loop.
struct Visit {
  // `act` picks what the timeout does; the other fields are filled in by look() and act().
  enum class Act { kEnter, kClose } act = Act::kEnter;
  std::string title;
  std::vector<std::string> captions;
  int defaultButton = -1;
  bool stayedOpen = false;  // after the close box
};

void look(Fl_Window* window, Visit& visit) {
  visit.title = window->label() ? window->label() : "";
  for (int i = 0; i < window->children(); ++i) {
    auto* button = dynamic_cast<Fl_Button*>(window->child(i));
    if (!button) continue;
    // Fl_Return_Button derives from Fl_Button, so the default button is found among the buttons
    // and recorded as its index among the captions.
    if (dynamic_cast<Fl_Return_Button*>(button))
      visit.defaultButton = static_cast<int>(visit.captions.size());
    visit.captions.push_back(button->label());
  }
}

// Ends a box that stayed open after its close box, so that show() returns; the first button's
// result is what the test then expects.
void pressFirstButton(void*) {
  Fl_Window* window = Fl::first_window();
  for (int i = 0; i < window->children(); ++i) {
    if (auto* button = dynamic_cast<Fl_Button*>(window->child(i))) return button->do_callback();
  }
}

void act(void* data) {
  auto& visit = *static_cast<Visit*>(data);
  Fl_Window* window = Fl::first_window();
  ASSERT_NE(window, nullptr);
  look(window, visit);
  if (visit.act == Visit::Act::kEnter) {
    // Enter goes in as an FL_SHORTCUT event with e_keysym set, which is how a return button is
    // reached without a real key.
    Fl::e_keysym = FL_Enter;
    Fl::handle(FL_SHORTCUT, window);
    return;
  }
  window->do_callback();  // what the window manager's close box does
  // A box that refuses the close box is still shown after the callback.
  if (window->shown()) {
    visit.stayedOpen = true;
    Fl::add_timeout(0.05, pressFirstButton, data);
  }
}

class FltkMessageBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = std::make_unique<testing::XvfbServer>();
    if (!server->displayName().empty()) setenv("DISPLAY", server->displayName().c_str(), 1);
  }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    if (server->displayName().empty()) GTEST_SKIP() << "Xvfb could not be started";
  }

  int showAndDo(int style, Visit& visit) {
    // The timeout is 0.1 s ahead so the box is up when it fires; `visit` stays in the caller's
    // frame while show() runs.
    Fl::add_timeout(0.1, act, &visit);
    return FltkMessageBox().show({u"覆盖已有文件？", style, u"提示信息："});
  }

  static std::unique_ptr<testing::XvfbServer> server;
};

std::unique_ptr<testing::XvfbServer> FltkMessageBoxTest::server;

TEST_F(FltkMessageBoxTest, ButtonsInOrderEnterPressesTheDefaultAndCloseDismissesWhereAllowed) {
  struct Case {
    int style;
    std::vector<std::string> captions;
    int defaultButton;
    int enterResult;
    std::optional<int> closeResult;  // none: the box stays open
  };
  // Yes/No and Abort/Retry/Ignore give no result for the close box and stay open; OK only answers
  // it with OK and the two with a cancel button with Cancel.
  const Case cases[] = {
      {mb::kOkOnly | mb::kInformation, {"确定"}, 0, mb::kOk, mb::kOk},
      {mb::kOkCancel | mb::kDefaultButton2, {"确定", "取消"}, 1, mb::kCancel, mb::kCancel},
      {mb::kYesNo | mb::kQuestion, {"是(&Y)", "否(&N)"}, 0, mb::kYes, std::nullopt},
      {mb::kYesNoCancel | mb::kDefaultButton3,
       {"是(&Y)", "否(&N)", "取消"},
       2,
       mb::kCancel,
       mb::kCancel},
      {mb::kAbortRetryIgnore | mb::kCritical,
       {"中止(&A)", "重试(&R)", "忽略(&I)"},
       0,
       mb::kAbort,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Visit enter;
    EXPECT_EQ(showAndDo(c.style, enter), c.enterResult);
    EXPECT_EQ(enter.title, "提示信息：");
    EXPECT_EQ(enter.captions, c.captions);
    EXPECT_EQ(enter.defaultButton, c.defaultButton);

    Visit close;
    close.act = Visit::Act::kClose;
    int result = showAndDo(c.style, close);
    EXPECT_EQ(close.stayedOpen, !c.closeResult);
    // A box that stayed open was ended by pressFirstButton, so its result is the style's first
    // button.
    EXPECT_EQ(result, c.closeResult.value_or(messageBoxButtons(c.style).front().result));
  }
}

// A box shown while the program has a window of its own stands in the middle of that window.
TEST_F(FltkMessageBoxTest, StandsCentredOverTheProgramsWindow) {
  Fl_Window main(100, 80, 440, 320, "Velora");
  main.end();
  main.show();
  while (!main.visible()) Fl::wait(0.05);
  struct Seen {
    Fl_Window* main;
    int centreX = 0, centreY = 0;
  } seen{&main};
  Fl::add_timeout(
      0.2,
      [](void* data) {
        auto& s = *static_cast<Seen*>(data);
        // The box is the shown window that is not main; its centre is taken before it is closed.
        for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
          if (w == s.main) continue;
          s.centreX = w->x() + w->w() / 2;
          s.centreY = w->y() + w->h() / 2;
          w->do_callback();
          return;
        }
      },
      &seen);
  FltkMessageBox().show({u"覆盖已有文件？", mb::kOkOnly, u"提示信息："});
  // Two pixels of slack allow for the integer halving on both sides.
  EXPECT_NEAR(seen.centreX, main.x() + main.w() / 2, 2);
  EXPECT_NEAR(seen.centreY, main.y() + main.h() / 2, 2);
  main.hide();
}

}  // namespace
}  // namespace vel
