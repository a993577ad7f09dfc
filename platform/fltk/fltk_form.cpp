/*
 * Builds and drives an FLTK window from a list of form controls. The constructor makes one widget
 * per control, nests widgets in frame groups by parent name, and routes every widget callback
 * through the shared State to the click, text-change and close handlers set later. setControl and
 * setPicture push values into named widgets, with updating set so that callbacks raised meanwhile
 * are not reported. One repeating timer, centring, keeping above other windows under X11, and
 * event pumping are the rest of the window's calls.
 */
#include "vel/platform/fltk/fltk_form.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Radio_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <map>

#include "platform/fltk/line_breaks.h"
#include "vel/platform/raster_picture.h"
#include "vel/platform/text.h"

namespace vel {

namespace {

// Labels and the licence box show text through lineFeeds, while text boxes take plain UTF-8.
std::string displayText(const Text& text) {
  return fltk_text::lineFeeds(toUtf8(text));
}

// A label of the form designer wraps its text in its box from the top left.
class FormLabel : public Fl_Box {
 public:
  using Fl_Box::Fl_Box;
};

// The licence box: nothing can be pasted, typed or dropped into it.
class LicenceBox : public Fl_Text_Display {
 public:
  LicenceBox(int x, int y, int w, int h) : Fl_Text_Display(x, y, w, h) {}
  int handle(int event) override {
    if (event == FL_PASTE || event == FL_DND_ENTER || event == FL_DND_DRAG ||
        event == FL_DND_RELEASE)
      return 1;  // swallowed
    return Fl_Text_Display::handle(event);
  }
};

// Lives inside State, so its address is the timeout data and stays fixed while the form exists;
// the destructor and setTimer remove the timeout by that address.
struct TimerSlot {
  std::function<void()> tick;
  double seconds = 0;
  int generation = 0;  // counts setTimer calls, so a tick that resets its timer is not doubled
};

// The next tick is counted from the end of this one. The tick runs from a copy, as it may set
// the timer anew.
void fireTimer(void* data) {
  auto* timer = static_cast<TimerSlot*>(data);
  // Suppose generation is 3 here and the tick calls setTimer. The slot then holds 4, so only the
  // timeout setTimer added remains. A timer stopped with zero seconds is not re-added either.
  int generation = timer->generation;
  if (std::function<void()> tick = timer->tick) tick();
  if (timer->generation == generation && timer->seconds > 0)
    Fl::add_timeout(timer->seconds, fireTimer, data);
}

class FormWindow : public Fl_Double_Window {
 public:
  using Fl_Double_Window::Fl_Double_Window;
  std::function<void()> close;
  int handle(int event) override {
    // Escape would close the window; here only the close box and the buttons end it.
    if (event == FL_SHORTCUT && Fl::event_key() == FL_Escape) return 1;
    return Fl_Double_Window::handle(event);
  }
};

}  // namespace

// Held through unique_ptr, so its address, handed to FLTK as callback data, stays fixed for the
// form's life.
struct FltkForm::State {
  std::unique_ptr<FormWindow> window;
  // Keyed by control name. Each widget's user_data points at its key here, and map nodes do not
  // move, so that pointer stays valid.
  std::map<std::string, Fl_Widget*> widgets;
  std::map<std::string, std::string> labels;  // keeps label texts alive
  std::map<std::string, std::unique_ptr<Fl_RGB_Image>> images;
  // Each image's RGB bytes. An Fl_RGB_Image built from a pointer does not copy the data, so the
  // bytes must outlive the image.
  std::map<std::string, std::vector<unsigned char>> pixels;
  std::unique_ptr<Fl_Text_Buffer> licenceBuffer;
  std::string caption;
  std::function<void(const std::string&)> clicked;
  std::function<void(const std::string&, const Text&)> textChanged;
  std::function<void()> close;
  TimerSlot timer;
  // Set while setControl writes into a widget; widget callbacks that run meanwhile are ignored.
  bool updating = false;
};

FltkForm::FltkForm(int width, int height, std::vector<FormControl> controls, const Text& fontFamily)
    : state_(std::make_unique<State>()) {
  mapFontFamilyToCjk(fontFamily);
  // FLTK keeps the name pointer, so the texts are static. The font slots are global, so each new
  // form resets the family for every form.
  static std::string plain, bold;
  plain = " " + toUtf8(fontFamily);
  bold = "B" + toUtf8(fontFamily);
  Fl::set_font(FL_FREE_FONT, plain.c_str());
  Fl::set_font(static_cast<Fl_Font>(FL_FREE_FONT + 1), bold.c_str());
  Fl::visual(FL_DOUBLE | FL_INDEX);

  state_->window = std::make_unique<FormWindow>(width, height);
  state_->window->color(FL_BACKGROUND_COLOR);
  // Replacing FLTK's default callback means the close box no longer hides the window; the close
  // handler decides what happens.
  state_->window->callback(
      [](Fl_Widget*, void* data) {
        auto* s = static_cast<State*>(data);
        if (s->close) s->close();
      },
      state_.get());
  // FLTK places widgets relative to the window, so a child's offset is added to its parent's
  // absolute place. A frame at (10, 20) with a child at (5, 5) puts the child at (15, 25). A
  // parent must come earlier in the list than its children.
  std::map<std::string, std::pair<int, int>> origin;  // absolute place of each control
  for (const FormControl& c : controls) {
    int x = c.x, y = c.y;
    Fl_Group* parent = state_->window.get();
    if (!c.parent.empty()) {
      x += origin[c.parent].first;
      y += origin[c.parent].second;
      // Only frames, etched frames and bands are made as groups, so a parent must name one of
      // those.
      parent = static_cast<Fl_Group*>(state_->widgets[c.parent]);
    }
    origin[c.name] = {x, y};
    // Between begin and end, new widgets are added to this parent.
    parent->begin();
    Fl_Widget* w = nullptr;
    switch (c.kind) {
      case FormControlKind::kFrame:
      case FormControlKind::kEtchedFrame:
      case FormControlKind::kBand: {
        auto* g = new Fl_Group(x, y, c.width, c.height);
        g->box(c.kind == FormControlKind::kEtchedFrame ? FL_ENGRAVED_BOX : FL_FLAT_BOX);
        g->color(c.kind == FormControlKind::kBand ? FL_WHITE : FL_BACKGROUND_COLOR);
        g->end();
        w = g;
        break;
      }
      case FormControlKind::kLabel:
      case FormControlKind::kPicture: {
        auto* b = new FormLabel(x, y, c.width, c.height);
        b->box(FL_NO_BOX);
        // A label one line high keeps its text on that line even where a wider font runs past
        // its box; taller ones wrap inside it.
        int linePixels = static_cast<int>(c.points * 96 / 72 + 0.5);
        b->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE |
                 (c.height >= 2 * linePixels ? FL_ALIGN_WRAP : 0));
        if (c.kind == FormControlKind::kPicture) {
          b->box(FL_DOWN_BOX);
          b->color(FL_WHITE);
          // Pictures replace the label alignment: the image is centred and clipped to the sunken
          // box.
          b->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
        }
        w = b;
        break;
      }
      case FormControlKind::kButton:
        w = new Fl_Button(x, y, c.width, c.height);
        break;
      case FormControlKind::kOption: {
        auto* o = new Fl_Radio_Round_Button(x, y, c.width, c.height);
        w = o;
        break;
      }
      case FormControlKind::kTextBox: {
        auto* in = new Fl_Input(x, y, c.width, c.height);
        in->when(FL_WHEN_CHANGED);
        in->textfont(c.bold ? FL_FREE_FONT + 1 : FL_FREE_FONT);
        in->textsize(static_cast<int>(c.points * 96 / 72 + 0.5));
        w = in;
        break;
      }
      case FormControlKind::kLicenceBox: {
        auto* t = new LicenceBox(x, y, c.width, c.height);
        state_->licenceBuffer = std::make_unique<Fl_Text_Buffer>();
        t->buffer(state_->licenceBuffer.get());
        t->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
        t->textfont(FL_FREE_FONT);
        t->textsize(static_cast<int>(c.points * 96 / 72 + 0.5));
        t->scrollbar_align(FL_ALIGN_RIGHT);
        w = t;
        break;
      }
    }
    parent->end();
    w->labelfont(c.bold ? FL_FREE_FONT + 1 : FL_FREE_FONT);
    w->labelsize(static_cast<int>(c.points * 96 / 72 + 0.5));
    const std::string* name = &state_->widgets.emplace(c.name, w).first->first;
    w->user_data(const_cast<std::string*>(name));
    w->callback([](Fl_Widget* widget, void*) {
      // window() is the top window, whose user_data is set to the State at the end of the
      // constructor.
      auto* form = static_cast<State*>(widget->window()->user_data());
      const auto& id = *static_cast<std::string*>(widget->user_data());
      if (form->updating) return;
      // Text boxes call back on every change (FL_WHEN_CHANGED) and report their whole text; every
      // other widget reports a click.
      if (auto* in = dynamic_cast<Fl_Input*>(widget)) {
        if (form->textChanged) form->textChanged(id, fromUtf8(in->value()));
      } else if (form->clicked) {
        form->clicked(id);
      }
    });
  }
  state_->window->end();
  // The window's own callback data is the state; widgets find it through their window.
  state_->window->user_data(state_.get());
}

FltkForm::~FltkForm() {
  // Stops a pending tick from running on the State about to be freed.
  Fl::remove_timeout(fireTimer, &state_->timer);
}

void FltkForm::setCaption(const Text& caption) {
  state_->caption = toUtf8(caption);
  // The window keeps only the pointer, so the caption text is held in State.
  state_->window->label(state_->caption.c_str());
}

// Unknown names are ignored. The licence box gets its buffer text, a text box its value, and any
// other non-group widget a copied label; groups take no text. Each value is written only when it
// differs, so repeated renders with the same values leave widgets as they are.
void FltkForm::setControl(const std::string& name, bool visible, bool enabled, bool selected,
                          const Text& text) {
  auto it = state_->widgets.find(name);
  if (it == state_->widgets.end()) return;
  Fl_Widget* w = it->second;
  state_->updating = true;
  if (dynamic_cast<Fl_Text_Display*>(w)) {
    std::string shown = displayText(text);
    if (state_->licenceBuffer->text() != shown) state_->licenceBuffer->text(shown.c_str());
  } else if (auto* in = dynamic_cast<Fl_Input*>(w)) {
    std::string shown = toUtf8(text);
    if (shown != in->value()) in->value(shown.c_str());
  } else if (!dynamic_cast<Fl_Group*>(w)) {
    std::string shown = displayText(text);
    // The last text set is kept for comparison. An unset label (null) forces the first write even
    // when the text is empty.
    std::string& kept = state_->labels[name];
    if (kept != shown || !w->label()) {
      kept = shown;
      w->copy_label(kept.c_str());
    }
  }
  // Only radio buttons take the selected flag.
  if (auto* b = dynamic_cast<Fl_Button*>(w); b && dynamic_cast<Fl_Radio_Round_Button*>(w))
    b->value(selected ? 1 : 0);
  if (visible && !w->visible()) w->show();
  if (!visible && w->visible()) w->hide();
  if (enabled && !w->active()) w->activate();
  if (!enabled && w->active()) w->deactivate();
  state_->updating = false;
  w->redraw();
}

void FltkForm::setPicture(const std::string& name, const RasterPicture& picture) {
  auto it = state_->widgets.find(name);
  if (it == state_->widgets.end()) return;
  int w = static_cast<int>(const_cast<RasterPicture&>(picture).ScaleWidth());
  int h = static_cast<int>(const_cast<RasterPicture&>(picture).ScaleHeight());
  auto& bytes = state_->pixels[name];
  // Three bytes per pixel. The low byte of each value becomes red, so 0x00FF8000 is written as red
  // 0, green 128, blue 255.
  bytes.resize(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto bgr = static_cast<std::uint32_t>(picture.pixel(x, y));
      unsigned char* p = &bytes[static_cast<std::size_t>((y * w + x) * 3)];
      p[0] = bgr & 0xFF;
      p[1] = (bgr >> 8) & 0xFF;
      p[2] = (bgr >> 16) & 0xFF;
    }
  // The widget is switched to the new image before the old one is released by the assignment
  // below.
  auto image = std::make_unique<Fl_RGB_Image>(bytes.data(), w, h, 3);
  it->second->image(image.get());
  state_->images[name] = std::move(image);
  it->second->redraw();
}

void FltkForm::onClick(std::function<void(const std::string&)> clicked) {
  state_->clicked = std::move(clicked);
}
void FltkForm::onTextChanged(std::function<void(const std::string&, const Text&)> changed) {
  state_->textChanged = std::move(changed);
}
void FltkForm::onClose(std::function<void()> close) {
  state_->close = std::move(close);
}

void FltkForm::show() {
  auto* w = state_->window.get();
  // Centres the window on the screen before it is shown.
  w->position((Fl::w() - w->w()) / 2, (Fl::h() - w->h()) / 2);
  w->size_range(w->w(), w->h(), w->w(), w->h());  // a fixed border
  w->show();
}

void FltkForm::hide() {
  state_->window->hide();
}

// Asks the window manager to keep the window above others. The window must already be shown, since
// fl_xid needs its X window; keepOnTop checks this.
void keepWindowAbove(Fl_Window& window) {
  Fl_Window* w = &window;
  Display* display = fl_display;
  Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
  // The property for a manager that reads it when it next manages the window, the message for
  // one that manages it already.
  XChangeProperty(display, fl_xid(w), state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&above), 1);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = fl_xid(w);
  e.xclient.message_type = state;
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = static_cast<long>(above);
  e.xclient.data.l[3] = 1;  // from a normal application
  // EWMH state changes are sent to the root window with these masks, so that the window manager
  // receives them.
  XSendEvent(display, RootWindow(display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  // Sends the requests to the server now instead of at the next event-loop pass.
  XFlush(display);
}

void FltkForm::keepOnTop() {
  auto* w = state_->window.get();
  if (w->shown()) keepWindowAbove(*w);
}

void FltkForm::moveTo(int x, int y) {
  state_->window->position(x, y);
}

int FltkForm::width() const {
  return state_->window->w();
}

int FltkForm::screenWidth() const {
  return Fl::w();
}

// Replaces any pending tick. An interval of 250 ms becomes 0.25 s; zero or less leaves the timer
// stopped.
void FltkForm::setTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
  TimerSlot& timer = state_->timer;
  Fl::remove_timeout(fireTimer, &timer);
  timer.tick = std::move(tick);
  timer.seconds = interval.count() / 1000.0;
  ++timer.generation;
  if (timer.seconds > 0) Fl::add_timeout(timer.seconds, fireTimer, &timer);
}

void FltkForm::pumpEvents() {
  // Handles pending events without waiting for new ones.
  Fl::check();
}

// Tests done after each wait of at most 0.1 s, and also stops once no FLTK window is shown.
void FltkForm::runUntil(const std::function<bool()>& done) {
  while (!done() && Fl::first_window()) Fl::wait(0.1);
}

unsigned long FltkForm::xWindow() const {
  // Gives the X window id only while the window is shown, and 0 otherwise.
  return state_->window->shown() ? fl_xid(state_->window.get()) : 0;
}

}  // namespace vel
