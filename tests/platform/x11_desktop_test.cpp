#include "vel/platform/x11/x11_desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

// After the test framework, whose names Xlib's macros (None, Bool) would clobber.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "xvfb_server.h"

namespace vel {
namespace {

// Another program on the display, making its windows with plain Xlib on its own connection.
class OtherProgram {
 public:
  explicit OtherProgram(Display* display) : display_(display) {}

  // A window with the names given (null leaves a name unset) and WM_CLASS "name"/className.
  Window window(Window parent, const char* netWmName, const char* latin1WmName,
                const char* className, bool mapped = true) {
    Window w = XCreateSimpleWindow(display_, parent ? parent : DefaultRootWindow(display_), 0, 0,
                                   100, 50, 0, 0, 0);
    if (netWmName) {
      XChangeProperty(display_, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(netWmName),
                      static_cast<int>(std::string(netWmName).size()));
    }
    if (latin1WmName) XStoreName(display_, w, latin1WmName);
    if (className) {
      std::string instance = "name", cls = className;
      XClassHint hint{instance.data(), cls.data()};
      XSetClassHint(display_, w, &hint);
    }
    if (mapped) XMapWindow(display_, w);
    XSync(display_, False);
    return w;
  }

  std::string netWmName(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, w, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"),
                       &type, &format, &count, &after, &data);
    std::string name = data ? std::string(reinterpret_cast<char*>(data), count) : "";
    if (data) XFree(data);
    return name;
  }

  // The next event for one of this program's windows; type 0 when none comes in time.
  XEvent nextEvent() {
    XEvent event{};
    for (int wait = 0; wait < 200 && !XPending(display_); ++wait) usleep(10000);
    if (XPending(display_)) XNextEvent(display_, &event);
    return event;
  }

  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

 private:
  Display* display_;
};

class X11Desktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<testing::XvfbServer>(); }
  static void TearDownTestSuite() { server.reset(); }

  void SetUp() override {
    if (server->displayName().empty()) GTEST_SKIP() << "Xvfb could not be started";
    desktop = openX11Desktop(server->displayName().c_str());
    ASSERT_NE(desktop, nullptr);
    display = XOpenDisplay(server->displayName().c_str());
    ASSERT_NE(display, nullptr);
    other = std::make_unique<OtherProgram>(display);
  }

  void TearDown() override {
    other.reset();
    if (display) XCloseDisplay(display);
  }

  static std::unique_ptr<testing::XvfbServer> server;
  std::shared_ptr<DesktopWindows> desktop;
  Display* display = nullptr;
  std::unique_ptr<OtherProgram> other;
};

std::unique_ptr<testing::XvfbServer> X11Desktop::server;

TEST_F(X11Desktop, SeesAnotherProgramsWindowsTheirTextsClassesAndVisibility) {
  Window dialog = other->window(0, "另存为", "Save As", "#32770");
  Window edit = other->window(dialog, nullptr,
                              "Donn\xe9"
                              "es.pdf",
                              "Edit");  // Latin-1 WM_NAME
  Window save = other->window(dialog, "保存(&S)", nullptr, "Button");
  Window hidden = other->window(0, nullptr, nullptr, nullptr, false);
  Window insideHidden = other->window(hidden, "内", nullptr, "Static");

  // Newest on top; hidden windows are listed too.
  auto topLevels = desktop->topLevelWindows();
  ASSERT_GE(topLevels.size(), 2u);
  EXPECT_EQ(topLevels[0], hidden);
  EXPECT_EQ(topLevels[1], dialog);
  EXPECT_EQ(desktop->childWindows(dialog), (std::vector<WindowHandle>{edit, save}));

  struct Case {
    Window window;
    Text text;
    Text className;
    bool visible;
  };
  const Case cases[] = {
      {dialog, u"另存为", u"#32770", true},  // _NET_WM_NAME wins over WM_NAME
      {edit, u"Données.pdf", u"Edit", true},
      {save, u"保存(&S)", u"Button", true},
      {hidden, u"", u"", false},                // no names, no class
      {insideHidden, u"内", u"Static", false},  // mapped, inside a window that is not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    EXPECT_EQ(desktop->text(c.window), c.text);
    EXPECT_EQ(desktop->textLength(c.window), static_cast<Long>(c.text.size()));
    EXPECT_EQ(desktop->className(c.window), c.className);
    EXPECT_EQ(desktop->isVisible(c.window), c.visible);
  }
}

TEST_F(X11Desktop, TextAndButtonMessagesReachTheOwner) {
  Window dialog = other->window(0, "另存为", nullptr, "#32770");
  Window edit = other->window(dialog, "", nullptr, "Edit");
  Window save = other->window(dialog, "保存(&S)", nullptr, "Button");
  XSelectInput(display, edit, PropertyChangeMask);
  XSelectInput(display, save, ButtonPressMask | ButtonReleaseMask);
  XSync(display, False);

  desktop->setText(edit, u"/tmp/图纸-001.pdf");
  EXPECT_EQ(other->netWmName(edit), "/tmp/图纸-001.pdf");
  EXPECT_EQ(desktop->text(edit), u"/tmp/图纸-001.pdf");
  XEvent changed = other->nextEvent();
  EXPECT_EQ(changed.type, PropertyNotify);
  EXPECT_EQ(changed.xproperty.window, edit);
  XSync(display, False);
  while (XPending(display)) other->nextEvent();  // the second name written

  desktop->leftButtonDown(save, {5, 7});
  desktop->leftButtonUp(save, {5, 7});
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent event = other->nextEvent();
    ASSERT_EQ(event.type, type);
    EXPECT_EQ(event.xbutton.window, save);
    EXPECT_EQ(event.xbutton.button, static_cast<unsigned>(Button1));
    EXPECT_EQ(event.xbutton.x, 5);
    EXPECT_EQ(event.xbutton.y, 7);
    EXPECT_TRUE(event.xbutton.send_event);
  }
}

// Plain text in WM_NAME for readers that know no other; other texts in UTF-8 there as well.
TEST_F(X11Desktop, OwnWindowsAreSeenByOtherProgramsAndGoWithTheirChildren) {
  WindowHandle main = desktop->createTopLevel(u"Velora 批量打印", u"FLTK");
  WindowHandle label = desktop->createChild(main, u"Plot", u"Static");
  EXPECT_EQ(other->netWmName(main), "Velora 批量打印");
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(display, label, &name));
  EXPECT_STREQ(name, "Plot");
  XFree(name);
  EXPECT_EQ(desktop->className(main), u"FLTK");
  EXPECT_TRUE(desktop->isVisible(label));

  desktop->setVisible(main, false);
  EXPECT_FALSE(desktop->isVisible(label));
  EXPECT_EQ(desktop->childWindows(main), std::vector<WindowHandle>{label});

  desktop->destroy(main);
  EXPECT_EQ(desktop->text(label), u"");
  auto topLevels = desktop->topLevelWindows();
  EXPECT_EQ(std::count(topLevels.begin(), topLevels.end(), main), 0);
}

// Windows of another program vanish whenever they like; calls on them must neither fail nor end
// the process (Xlib's default error handler would).
TEST_F(X11Desktop, AGoneWindowReadsEmptyAndIgnoresMessages) {
  Window gone = other->window(0, "另存为", nullptr, "#32770");
  XDestroyWindow(display, gone);
  XSync(display, False);
  for (WindowHandle w : {WindowHandle(gone), WindowHandle(0)}) {
    EXPECT_EQ(desktop->text(w), u"");
    EXPECT_EQ(desktop->className(w), u"");
    EXPECT_FALSE(desktop->isVisible(w));
    EXPECT_TRUE(desktop->childWindows(w).empty());
    desktop->setText(w, u"x");
    desktop->leftButtonDown(w, {});
    desktop->leftButtonUp(w, {});
    desktop->activate(w);
    desktop->setVisible(w, true);
    desktop->destroy(w);
    EXPECT_EQ(desktop->createChild(w, u"", u"Edit"), 0u);
  }
}

// A window manager puts each client into a frame; the desktop lists the client, marked by the
// manager with WM_STATE, not the frame.
TEST_F(X11Desktop, ListsTheClientInsideAWindowManagersFrame) {
  Window frame = other->window(0, nullptr, nullptr, nullptr);
  Window decoration = other->window(frame, nullptr, nullptr, nullptr);
  Window client = other->window(frame, "另存为", nullptr, "#32770");
  long state[2] = {NormalState, None};
  XChangeProperty(display, client, other->atom("WM_STATE"), other->atom("WM_STATE"), 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(state), 2);
  XSync(display, False);
  auto topLevels = desktop->topLevelWindows();
  ASSERT_FALSE(topLevels.empty());
  EXPECT_EQ(topLevels.front(), client);
  EXPECT_EQ(std::count(topLevels.begin(), topLevels.end(), frame), 0);
  EXPECT_EQ(std::count(topLevels.begin(), topLevels.end(), decoration), 0);
}

// Without a window manager the desktop raises and focuses the window itself; AppActivate by
// title works over it as over the in-memory desktop.
TEST_F(X11Desktop, ActivatesByTitleWithoutAWindowManager) {
  Window dialog = other->window(0, "另存为", nullptr, "#32770");
  Window main = other->window(0, "Velora 批量打印", nullptr, "FLTK");
  EXPECT_EQ(desktop->topLevelWindows().front(), main);
  setDesktopWindows(desktop);
  activateWindowByTitle(u"另存为");
  setDesktopWindows(nullptr);
  EXPECT_EQ(desktop->activeWindow(), dialog);
  EXPECT_EQ(desktop->topLevelWindows().front(), dialog);
}

}  // namespace
}  // namespace vel
