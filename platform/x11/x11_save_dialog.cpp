#include "vel/platform/x11/x11_save_dialog.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/connection_watchdog.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/mnemonic.h"
#include "platform/x11/properties.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

using Clock = std::chrono::steady_clock;
using Outcome = SaveDialogAnswer::Outcome;

constexpr int kWidth = 480, kHeight = 136;
// Past the dialog's own time, what taking it down may take before its connection is cut.
constexpr auto kTakeDownTime = std::chrono::seconds(2);
// What making ready (the connection's atoms, the font, the colours) and showing one dialog may
// take. A server this slow is not one a dialog can be answered on: better said at once than
// counted against whoever should answer.
constexpr auto kPrepareWithin = std::chrono::seconds(15);
constexpr auto kShowWithin = std::chrono::seconds(15);
constexpr const char* kFont = "sans-serif:lang=zh-cn:pixelsize=14";
// The child that carries the request's sheet number as its text, never shown.
constexpr char16_t kSheetClass[] = u"VeloraSheet";

struct Rect {
  int x, y, width, height;
};

enum class Role { kLabel, kField, kButton };

struct Control {
  Window window = 0;
  Role role = Role::kLabel;
  Text text;
  XftDraw* draw = nullptr;
};

// What every dialog on the connection uses, made once. The font above all: opening it asks the
// server for glyph sets, which on a loaded server took longer than a whole dialog's time.
class Resources {
 public:
  explicit Resources(Display* display)
      : display_(display),
        screen_(DefaultScreen(display)),
        visual_(DefaultVisual(display, screen_)),
        colormap_(DefaultColormap(display, screen_)),
        atoms_(display) {
    wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    font_ = XftFontOpenName(display_, screen_, kFont);
    ink_ = colour(0x00, 0x00, 0x00);
    face_ = colour(0xF0, 0xF0, 0xF0);
    paper_ = colour(0xFF, 0xFF, 0xFF);
    edge_ = colour(0x7A, 0x7A, 0x7A);
    pressedFace_ = colour(0xCC, 0xE4, 0xF7);
    XSync(display_, False);
  }

  ~Resources() {
    if (font_) XftFontClose(display_, font_);
    for (XftColor* c : {&ink_, &face_, &paper_, &edge_, &pressedFace_})
      XftColorFree(display_, visual_, colormap_, c);
  }

  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  Display* display_;
  int screen_;
  Visual* visual_;
  Colormap colormap_;
  x11::Atoms atoms_;
  Atom wmProtocols_ = 0, wmDeleteWindow_ = 0;
  XftFont* font_ = nullptr;
  XftColor ink_{}, face_{}, paper_{}, edge_{}, pressedFace_{};

 private:
  XftColor colour(unsigned char r, unsigned char g, unsigned char b) {
    XRenderColor value{static_cast<unsigned short>(r * 257), static_cast<unsigned short>(g * 257),
                       static_cast<unsigned short>(b * 257), 0xFFFF};
    XftColor c{};
    XftColorAllocValue(display_, visual_, colormap_, &value, &c);
    return c;
  }
};

// One dialog on the prepared connection: made when constructed, shown by waitShown(), answered
// by run(), gone with the object.
class DialogWindows {
 public:
  DialogWindows(const Resources& resources, const SaveDialogRequest& request)
      : r_(resources),
        display_(resources.display_),
        screen_(resources.screen_),
        atoms_(resources.atoms_),
        font_(resources.font_),
        trap_(resources.display_) {
    makeWindows(request);
  }

  ~DialogWindows() {
    for (Control& c : controls_)
      if (c.draw) XftDrawDestroy(c.draw);
    if (top_) XDestroyWindow(display_, top_);
    XSync(display_, False);
  }

  DialogWindows(const DialogWindows&) = delete;
  DialogWindows& operator=(const DialogWindows&) = delete;

  // Waits until the server has mapped the dialog; the reason when it was not shown by `limit`.
  std::optional<Text> waitShown(Clock::time_point limit) {
    if (trap_.failed()) return Text(u"the X server refused to make the save dialog's windows");
    while (!mapped_) {
      while (!mapped_ && XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event);
      }
      if (mapped_) break;
      if (answer_) return Text(u"the save dialog was closed before it was shown");
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
      if (left.count() <= 0)
        return fromUtf8("the X server did not show the save dialog within " +
                        std::to_string(std::chrono::seconds(kShowWithin).count()) + " s");
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      poll(&ready, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
    }
    return std::nullopt;
  }

  SaveDialogAnswer run(Clock::time_point deadline) {
    for (;;) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event);
        if (answer_) return *answer_;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return {Outcome::kTimedOut, {}, {}};
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      poll(&ready, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
    }
  }

 private:
  void makeWindows(const SaveDialogRequest& request) {
    Window root = RootWindow(display_, screen_);
    int x = std::max(0, (DisplayWidth(display_, screen_) - kWidth) / 2);
    int y = std::max(0, (DisplayHeight(display_, screen_) - kHeight) / 2);
    XSetWindowAttributes a{};
    a.background_pixel = r_.face_.pixel;
    a.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
    top_ = XCreateWindow(display_, root, x, y, kWidth, kHeight, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWBackPixel | CWEventMask, &a);
    x11::writeClassName(display_, top_, u"VeloraSaveDialog");
    x11::writeWindowText(display_, atoms_, top_, request.title);
    Atom deleteWindow = r_.wmDeleteWindow_;
    XSetWMProtocols(display_, top_, &deleteWindow, 1);
    // A fixed-size dialog window, placed where it was made.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PPosition | PMinSize | PMaxSize;
    hints->x = x, hints->y = y;
    hints->min_width = hints->max_width = kWidth;
    hints->min_height = hints->max_height = kHeight;
    XSetWMNormalHints(display_, top_, hints);
    XFree(hints);
    Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display_, top_, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);

    add(Role::kLabel, u"保存在(&I):", u"Static", {12, 14, 84, 24});
    add(Role::kLabel, request.folder, u"Static", {100, 14, 368, 24});
    add(Role::kLabel, u"文件名(&N):", u"Static", {12, 50, 84, 26});
    field_ = add(Role::kField, request.proposedName, u"ComboBoxEx32", {100, 50, 368, 26});
    save_ = add(Role::kButton, u"保存(&S)", u"Button", {284, 94, 88, 30});
    cancel_ = add(Role::kButton, u"取消", u"Button", {380, 94, 88, 30});

    XMapSubwindows(display_, top_);
    if (request.sheet > 0) {
      // Made after the others were mapped, so it stays unmapped: for helpers, not for people.
      Window sheet = XCreateSimpleWindow(display_, top_, 0, 0, 1, 1, 0, 0, 0);
      x11::writeClassName(display_, sheet, kSheetClass);
      x11::writeWindowText(display_, atoms_, sheet, fromUtf8(std::to_string(request.sheet)));
    }
    XMapRaised(display_, top_);
    XSync(display_, False);
  }

  Window add(Role role, const Text& text, const Text& className, Rect at) {
    XSetWindowAttributes a{};
    a.background_pixel = role == Role::kField ? r_.paper_.pixel : r_.face_.pixel;
    a.border_pixel = r_.edge_.pixel;
    a.event_mask = ExposureMask | KeyPressMask;
    if (role == Role::kButton) a.event_mask |= ButtonPressMask | ButtonReleaseMask;
    if (role == Role::kField) a.event_mask |= PropertyChangeMask;
    unsigned border = role == Role::kLabel ? 0 : 1;
    Window w = XCreateWindow(display_, top_, at.x, at.y, at.width - 2 * border,
                             at.height - 2 * border, border, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &a);
    x11::writeClassName(display_, w, className);
    x11::writeWindowText(display_, atoms_, w, text);
    controls_.push_back({w, role, text, XftDrawCreate(display_, w, r_.visual_, r_.colormap_)});
    return w;
  }

  Control* control(Window w) {
    for (Control& c : controls_)
      if (c.window == w) return &c;
    return nullptr;
  }

  void handle(const XEvent& event) {
    switch (event.type) {
      case MapNotify:
        if (event.xmap.window == top_) mapped_ = true;
        break;
      case Expose:
        if (event.xexpose.count == 0) paint(event.xexpose.window);
        break;
      case PropertyNotify:
        if (event.xproperty.window == field_ &&
            (event.xproperty.atom == atoms_.netWmName || event.xproperty.atom == XA_WM_NAME))
          fieldChanged();
        break;
      case ButtonPress:
        if (event.xbutton.button == Button1 &&
            (event.xbutton.window == save_ || event.xbutton.window == cancel_)) {
          pressed_ = event.xbutton.window;
          paint(pressed_);
        }
        break;
      case ButtonRelease:
        if (event.xbutton.button == Button1 && pressed_ == event.xbutton.window) {
          Window released = pressed_;
          pressed_ = 0;
          paint(released);
          if (inside(released, event.xbutton.x, event.xbutton.y)) click(released);
        }
        break;
      case KeyPress:
        key(event.xkey);
        break;
      case ClientMessage:
        if (event.xclient.message_type == r_.wmProtocols_ &&
            static_cast<Atom>(event.xclient.data.l[0]) == r_.wmDeleteWindow_)
          answer_ = SaveDialogAnswer{Outcome::kCancelled, {}, {}};
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == top_) {
          top_ = 0;  // someone else closed it
          for (Control& c : controls_) c.window = 0;
          answer_ = SaveDialogAnswer{Outcome::kCancelled, {}, {}};
        }
        break;
      default:
        break;
    }
  }

  bool inside(Window w, int x, int y) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, w, &a)) return false;
    return x >= 0 && y >= 0 && x < a.width && y < a.height;
  }

  // The field's window name is its text, whoever wrote it last.
  Text fieldText() { return x11::readWindowText(display_, atoms_, field_); }

  void fieldChanged() {
    if (Control* c = control(field_)) c->text = fieldText();
    paint(field_);
  }

  void setFieldText(const Text& text) {
    x11::writeWindowText(display_, atoms_, field_, text);  // comes back as PropertyNotify
  }

  void click(Window button) {
    if (button == cancel_) {
      answer_ = SaveDialogAnswer{Outcome::kCancelled, {}, {}};
      return;
    }
    Text name = trimSpaces(fieldText());
    if (!name.empty()) answer_ = SaveDialogAnswer{Outcome::kSaved, name, {}};
  }

  void key(XKeyEvent event) {
    char bytes[32] = {};
    KeySym sym = NoSymbol;
    int count = XLookupString(&event, bytes, sizeof bytes - 1, &sym, nullptr);
    if (sym == XK_Return || sym == XK_KP_Enter) return click(save_);
    if (sym == XK_Escape) return click(cancel_);
    Text text = fieldText();
    if (sym == XK_BackSpace) {
      if (text.empty()) return;
      std::size_t cut = text.size() - 1;
      if (cut > 0 && text[cut] >= 0xDC00 && text[cut] <= 0xDFFF) --cut;  // a whole surrogate pair
      text.resize(cut);
      return setFieldText(text);
    }
    // XLookupString gives Latin-1 without an input method.
    bool printable = count > 0;
    for (int i = 0; i < count; ++i)
      if (static_cast<unsigned char>(bytes[i]) < 0x20 || bytes[i] == 0x7F) printable = false;
    if (!printable) return;
    for (int i = 0; i < count; ++i)
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    setFieldText(text);
  }

  void paint(Window w) {
    Control* c = control(w);
    if (!c || !c->draw || !font_) return;
    XClearWindow(display_, w);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, w, &a)) return;
    if (c->role == Role::kButton && w == pressed_)
      XftDrawRect(c->draw, &r_.pressedFace_, 0, 0, a.width, a.height);
    x11::MnemonicLabel label =
        c->role == Role::kField ? x11::MnemonicLabel{c->text, -1} : x11::parseMnemonic(c->text);
    std::string utf8 = toUtf8(label.shown);
    int width = textWidth(utf8);
    int baseline = (a.height + font_->ascent - font_->descent) / 2;
    int x = 4;
    if (c->role == Role::kButton) x = (a.width - width) / 2;
    // A long name shows its end, where the file name is.
    if (c->role == Role::kField && width > a.width - 8) x = a.width - 4 - width;
    XftDrawStringUtf8(c->draw, &r_.ink_, font_, x, baseline,
                      reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
    if (label.underline >= 0) {
      std::size_t at = static_cast<std::size_t>(label.underline);
      int from = x + textWidth(toUtf8(label.shown.substr(0, at)));
      int to = x + textWidth(toUtf8(label.shown.substr(0, at + 1)));
      XftDrawRect(c->draw, &r_.ink_, from, baseline + 2, std::max(1, to - from), 1);
    }
  }

  int textWidth(const std::string& utf8) {
    XGlyphInfo extents{};
    XftTextExtentsUtf8(display_, font_, reinterpret_cast<const FcChar8*>(utf8.data()),
                       static_cast<int>(utf8.size()), &extents);
    return extents.xOff;
  }

  const Resources& r_;
  Display* display_;
  int screen_;
  const x11::Atoms& atoms_;
  XftFont* font_;
  // Our own windows raise no errors in the normal run; should one fail anyway, the plotting
  // program must not end over it, as Xlib's default handler would, and the dialog is not shown.
  x11::ErrorTrap trap_;
  Window top_ = 0, field_ = 0, save_ = 0, cancel_ = 0, pressed_ = 0;
  bool mapped_ = false;
  std::vector<Control> controls_;
  std::optional<SaveDialogAnswer> answer_;
};

class X11SaveDialog final : public SaveDialog {
 public:
  explicit X11SaveDialog(const char* displayName) : displayName_(displayName ? displayName : "") {}

  ~X11SaveDialog() override {
    std::lock_guard lock(mutex_);
    if (display_) closeConnection(Clock::now() + kTakeDownTime);
  }

  std::optional<Text> unavailable() override {
    std::lock_guard lock(mutex_);
    if (ready()) return std::nullopt;
    return why_;
  }

  SaveDialogAnswer ask(const SaveDialogRequest& request) override {
    std::lock_guard lock(mutex_);
    if (!ready()) return {notReady_, {}, why_};
    SaveDialogAnswer answer;
    bool lost = false;
    {
      Clock::time_point showBy = Clock::now() + kShowWithin;
      x11::ConnectionWatchdog watchdog(display_, showBy);
      {
        DialogWindows dialog(*resources_, request);
        if (std::optional<Text> notShown = dialog.waitShown(showBy)) {
          answer = {Outcome::kNotShown, {}, *notShown};
          watchdog.setLimit(Clock::now() + kTakeDownTime);
        } else {
          // Only now can anybody answer: the dialog's time starts here.
          Clock::time_point deadline = Clock::now() + request.timeout;
          watchdog.setLimit(deadline + kTakeDownTime);
          answer = dialog.run(deadline);
        }
      }
      if (watchdog.cutOff()) {
        lost = true;
        resources_.reset();
        XCloseDisplay(display_);
        display_ = nullptr;
      }
    }
    if (lost) {
      // Made ready again for the next dialog, before it is due.
      tried_ = false;
      if (answer.outcome == Outcome::kNotShown)
        answer.why = u"the X server stopped answering before the save dialog was shown";
    }
    return answer;
  }

 private:
  // Opens the connection and makes ready what every dialog uses, once (again only after the
  // connection was lost); false, with the reason kept, when that cannot be done.
  bool ready() {
    if (display_) return true;
    if (tried_) return false;
    tried_ = true;
    const char* name = displayName_.empty() ? nullptr : displayName_.c_str();
    notReady_ = Outcome::kNoDisplay;
    if (!name) {
      const char* env = std::getenv("DISPLAY");
      if (!env || !*env) return fail(u"DISPLAY is not set");
    }
    display_ = XOpenDisplay(name);
    if (!display_) return fail(fromUtf8("cannot open display " + std::string(XDisplayName(name))));
    notReady_ = Outcome::kNotShown;
    bool fontMissing = false;
    {
      x11::ConnectionWatchdog watchdog(display_, Clock::now() + kPrepareWithin);
      resources_.emplace(display_);
      fontMissing = !resources_->font_;
      if (!watchdog.cutOff() && !fontMissing) return true;
      bool cut = watchdog.cutOff();
      resources_.reset();
      XCloseDisplay(display_);
      display_ = nullptr;
      if (cut)
        return fail(fromUtf8("the X server did not answer within " +
                             std::to_string(std::chrono::seconds(kPrepareWithin).count()) +
                             " s while the save dialog was made ready"));
    }
    return fail(fromUtf8(std::string("cannot open the save dialog's font ") + kFont));
  }

  bool fail(Text why) {
    why_ = std::move(why);
    return false;
  }

  void closeConnection(Clock::time_point limit) {
    x11::ConnectionWatchdog watchdog(display_, limit);
    resources_.reset();
    XCloseDisplay(display_);
    display_ = nullptr;
  }

  std::string displayName_;
  std::mutex mutex_;  // one dialog at a time on the one connection
  Display* display_ = nullptr;
  std::optional<Resources> resources_;
  bool tried_ = false;
  Outcome notReady_ = Outcome::kNoDisplay;
  Text why_;
};

}  // namespace

std::shared_ptr<SaveDialog> makeX11SaveDialog(const char* displayName) {
  return std::make_shared<X11SaveDialog>(displayName);
}

}  // namespace vel
