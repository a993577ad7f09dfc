// A form's logic as its window sees it, whatever toolkit draws the window: where its controls
// stand, what each shows now, and what becomes of a click, a change of text or the close box.
// The model owns the dispatch by control name; a binder of the toolkit (fltk_form_binder.h)
// wires a window to it and draws it again after each of the user's acts.
#pragma once

#include <string>
#include <vector>

#include "vel/automation.h"

namespace vel {

enum class FormControlKind {
  kFrame,        // a plain group
  kEtchedFrame,  // a group inside an etched border line
  kBand,         // a group with a white background
  kLabel,
  kButton,
  kOption,      // a radio button
  kTextBox,     // one line, editable
  kLicenceBox,  // many lines, read-only, vertical scroll bar, refuses paste
  kPicture,
};

struct FormControl {
  std::string name;
  FormControlKind kind = FormControlKind::kLabel;
  std::string parent;                       // empty: the window; parents come first
  int x = 0, y = 0, width = 0, height = 0;  // pixels, relative to the parent
  double points = 9;
  bool bold = false;
};

struct FormLayout {
  int width = 0, height = 0;  // the client area, pixels
  std::vector<FormControl> controls;
};

struct FormControlState {
  bool visible = true;
  bool enabled = true;
  bool selected = false;  // an option's dot
  Text text;
};

class FormModel {
 public:
  virtual ~FormModel() = default;

  virtual FormLayout layout() const = 0;
  virtual Text caption() const = 0;
  virtual FormControlState controlState(const std::string& name) const = 0;

  // A click on the named control; names the form does not act on are ignored.
  virtual void click(const std::string& name) = 0;
  // The user changed the text of the named text box.
  virtual void changeText(const std::string& name, const Text& text) {
    (void)name;
    (void)text;
  }
  // The close box.
  virtual void close() = 0;
  // True once the form is done and its window should go.
  virtual bool ended() const = 0;
};

}  // namespace vel
