/*
 * Shows a modal message box with FLTK. MessageBoxWindow lays out an optional icon glyph, the
 * wrapped prompt and a centred row of buttons taken from the request's style. run then loops on
 * events until a button, or an allowed dismissal, hides the window. The answer is the pressed
 * button's result, else the style's dismissal result, else the first button's result.
 */
#include "vel/platform/fltk/fltk_message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fltk/line_breaks.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

// The captions the Chinese system gives the buttons; "&" marks the Alt shortcut.
const char* captionOf(int result) {
  // Any result not listed, OK included, gets the OK caption.
  switch (result) {
    case mb::kCancel:
      return "取消";
    case mb::kAbort:
      return "中止(&A)";
    case mb::kRetry:
      return "重试(&R)";
    case mb::kIgnore:
      return "忽略(&I)";
    case mb::kYes:
      return "是(&Y)";
    case mb::kNo:
      return "否(&N)";
    default:
      return "确定";
  }
}

struct Icon {
  const char* glyph;
  Fl_Color color;
};

std::optional<Icon> iconOf(int style) {
  // Only the icon bits of the style are compared; a style without them gets no icon, and the text
  // starts at the margin.
  switch (style & mb::kIconMask) {
    case mb::kCritical:
      return Icon{"X", FL_RED};
    case mb::kQuestion:
      return Icon{"?", FL_BLUE};
    case mb::kExclamation:
      return Icon{"!", FL_YELLOW};
    case mb::kInformation:
      return Icon{"i", FL_BLUE};
    default:
      return std::nullopt;
  }
}

constexpr int kMargin = 12;
constexpr int kIconSize = 40;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kTextWidth = 360;  // longer prompts wrap
constexpr int kFontSize = 14;

class MessageBoxWindow {
 public:
  explicit MessageBoxWindow(const MessageBoxRequest& request)
      : prompt_(fltk_text::lineFeeds(toUtf8(request.prompt))),
        title_(toUtf8(request.title)),
        buttons_(messageBoxButtons(request.style)),
        dismissed_(dismissResult(request.style)) {
    fl_font(FL_HELVETICA, kFontSize);
    int textW = kTextWidth, textH = 0;
    // With a nonzero width, fl_measure wraps at 360 pixels and returns the height; a short prompt
    // comes back narrower.
    fl_measure(prompt_.c_str(), textW, textH, 0);
    auto icon = iconOf(request.style);
    int textX = kMargin + (icon ? kIconSize + kMargin : 0);
    // Three buttons take 3 × 100 − 12 = 288 pixels, with no gap after the last one.
    int buttonsW = static_cast<int>(buttons_.size()) * (kButtonWidth + kMargin) - kMargin;
    // With an icon, the text starts at 64; a full-width prompt ends at 424, beating 12 + 288 =
    // 300, so the box is 436 wide.
    int width = std::max(textX + textW, kMargin + buttonsW) + kMargin;
    int bodyH = std::max(textH, icon ? kIconSize : 0);
    // Margin, body, margin, button row, margin from top to bottom.
    int height = kMargin + bodyH + kMargin + kButtonHeight + kMargin;

    window_ = std::make_unique<Fl_Double_Window>(width, height, title_.c_str());
    if (icon) {
      auto* box = new Fl_Box(kMargin, kMargin, kIconSize, kIconSize, icon->glyph);
      box->box(FL_THIN_UP_BOX);
      box->labelfont(FL_HELVETICA_BOLD);
      box->labelsize(28);
      box->labelcolor(icon->color);
    }
    auto* text = new Fl_Box(textX, kMargin, textW, bodyH, prompt_.c_str());
    text->labelsize(kFontSize);
    text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);

    // Buttons centred in a row, in the style's order; Enter presses the default one.
    std::size_t def = defaultButtonIndex(request.style);
    // Centres the row, which may be wider than the text column.
    int x = (width - buttonsW) / 2;
    int y = height - kMargin - kButtonHeight;
    for (std::size_t i = 0; i < buttons_.size(); ++i, x += kButtonWidth + kMargin) {
      const char* caption = captionOf(buttons_[i].result);
      Fl_Button* b = i == def ? new Fl_Return_Button(x, y, kButtonWidth, kButtonHeight, caption)
                              : new Fl_Button(x, y, kButtonWidth, kButtonHeight, caption);
      b->labelsize(kFontSize);
      // The callbacks carry this pointer; window_ is a member and is destroyed with the object, so
      // the pointer cannot outlive it.
      b->callback(&MessageBoxWindow::pressed, this);
      buttonWidgets_.push_back(b);
      if (i == def) defaultButton_ = b;
    }
    window_->end();
    window_->set_modal();
    window_->callback(&MessageBoxWindow::closing, this);
  }

  // The local loop ends when pressed or closing hides the window.
  int run() {
    // Over the program's own window, where the user is looking, when it has one shown; the
    // window manager places a box of a program without one.
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
      if (w == window_.get() || !w->visible()) continue;
      window_->position(w->x() + (w->w() - window_->w()) / 2, w->y() + (w->h() - window_->h()) / 2);
      break;
    }
    window_->show();
    // Keyboard focus starts on the default button.
    if (defaultButton_) defaultButton_->take_focus();
    while (window_->shown()) Fl::wait();
    return answer_.value_or(dismissed_.value_or(buttons_.front().result));
  }

 private:
  // buttonWidgets_ runs parallel to buttons_, so the pressed widget's index picks its result.
  static void pressed(Fl_Widget* button, void* self) {
    auto* box = static_cast<MessageBoxWindow*>(self);
    auto& widgets = box->buttonWidgets_;
    auto at = std::find(widgets.begin(), widgets.end(), button) - widgets.begin();
    box->answer_ = box->buttons_.at(static_cast<std::size_t>(at)).result;
    box->window_->hide();
  }

  // Esc and the close box: a box that must be answered with a button stays open.
  static void closing(Fl_Widget*, void* self) {
    auto* box = static_cast<MessageBoxWindow*>(self);
    // With no dismissal result for the style, the close request is ignored and the box stays open.
    if (!box->dismissed_) return;
    box->answer_ = box->dismissed_;
    box->window_->hide();
  }

  std::string prompt_;
  std::string title_;
  std::vector<MessageBoxButton> buttons_;
  std::optional<int> dismissed_;
  std::optional<int> answer_;
  std::unique_ptr<Fl_Double_Window> window_;
  std::vector<Fl_Widget*> buttonWidgets_;  // in the order of buttons_
  Fl_Button* defaultButton_ = nullptr;
};

}  // namespace

// The temporary window object lives until run returns, which is as long as the box is shown.
int FltkMessageBox::show(const MessageBoxRequest& request) {
  return MessageBoxWindow(request).run();
}

}  // namespace vel
