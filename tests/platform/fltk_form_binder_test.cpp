// A form model bound to a real FLTK window under an Xvfb of the test's own: a click reaches the
// model by the control's name and the window shows the model's new state, typing reaches it
// without a redraw under the caret, and the close box ends the run.
#include "vel/platform/fltk/fltk_form_binder.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "vel/platform/text.h"
#include "xvfb_server.h"

namespace vel {
namespace {

// A model that records each click by control name, keeps what is typed into Box, and ends once
// closed; its caption and the Count label both show the number of clicks, so the window's refresh
// after a click can be seen.
class CountingForm final : public FormModel {
 public:
  FormLayout layout() const override {
    return {200,
            80,
            {{"Go", FormControlKind::kButton, "", 10, 10, 80, 25},
             {"Box", FormControlKind::kTextBox, "", 100, 10, 90, 25},
             {"Count", FormControlKind::kLabel, "", 10, 45, 180, 25}}};
  }
  Text caption() const override { return fromUtf8("clicked " + std::to_string(clicks.size())); }
  FormControlState controlState(const std::string& name) const override {
    if (name == "Count") return {true, true, false, fromUtf8(std::to_string(clicks.size()))};
    if (name == "Box") return {true, !closed, false, typed};
    return {true, true, false, u"Go"};
  }
  void click(const std::string& name) override { clicks.push_back(name); }
  void changeText(const std::string& name, const Text& text) override {
    if (name == "Box") typed = text;
  }
  void close() override { closed = true; }
  bool ended() const override { return closed; }

  std::vector<std::string> clicks;
  Text typed;
  bool closed = false;
};

template <typename Widget>
Widget* find(Fl_Group* group) {
  for (int i = 0; i < group->children(); ++i)
    if (auto* w = dynamic_cast<Widget*>(group->child(i))) return w;
  return nullptr;
}

struct Seen {
  std::string countAfterClick, captionAfterClick, boxAfterTyping;
};

// Runs inside the binder's loop 0.2 s in: clicks Go, checks what the window now shows, types into
// Box through its callback, and fires the window's callback to end the run.
void act(void* data) {
  auto& seen = *static_cast<Seen*>(data);
  Fl_Window* window = Fl::first_window();
  ASSERT_NE(window, nullptr);
  auto* go = find<Fl_Button>(window);
  auto* box = find<Fl_Input>(window);
  ASSERT_TRUE(go && box);
  go->do_callback();
  // The Count label is looked for by the text it should show after one click; if the window was
  // not refreshed from the model, countAfterClick stays empty.
  for (int i = 0; i < window->children(); ++i)
    if (window->child(i)->label() && std::string(window->child(i)->label()) == "1")
      seen.countAfterClick = "1";
  seen.captionAfterClick = window->label() ? window->label() : "";
  box->value("/srv/中文");
  box->do_callback();
  // Read back right after the callback, so the test sees whether the binder left the field being
  // typed in as the user typed it.
  seen.boxAfterTyping = box->value();
  window->do_callback();  // what the window manager's close box does
}

TEST(FltkFormBinder, ClicksTypingAndTheCloseBoxReachTheModelByName) {
  testing::XvfbServer server;
  if (server.displayName().empty()) GTEST_SKIP() << "Xvfb could not be started";
  setenv("DISPLAY", server.displayName().c_str(), 1);
  CountingForm model;
  FormLayout layout = model.layout();
  // The window is built from the model's own layout, so every control the model names by string
  // exists in it.
  FltkForm window(layout.width, layout.height, layout.controls, u"宋体");
  FltkFormBinder binder(window, model);
  Seen seen;
  Fl::add_timeout(0.2, act, &seen);
  // Returns only once the model reports ended(), which here follows the close callback at the end
  // of act.
  binder.runUntilEnded();

  EXPECT_EQ(model.clicks, std::vector<std::string>{"Go"});
  EXPECT_EQ(seen.countAfterClick, "1");
  EXPECT_EQ(seen.captionAfterClick, "clicked 1");
  EXPECT_EQ(model.typed, u"/srv/中文");
  EXPECT_EQ(seen.boxAfterTyping, "/srv/中文");
  EXPECT_TRUE(model.closed);
}

}  // namespace
}  // namespace vel
