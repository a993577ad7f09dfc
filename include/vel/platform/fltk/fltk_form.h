// A fixed form window in FLTK: controls at the places a form designer gave them (pixels, each
// relative to its parent frame), shown, hidden, enabled and retitled by the program's own logic,
// which hears back the clicks, the typing and the close box. Texts of forms use a Chinese font
// family name ("宋体"), which fontconfig is told to map to an installed CJK font.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vel/automation.h"
#include "vel/platform/fltk/fltk_file_dialogs.h"
#include "vel/platform/fltk/fltk_fonts.h"
#include "vel/platform/form_model.h"

class Fl_Window;

namespace vel {

class RasterPicture;

// Asks the window manager to keep a shown window above all other windows, from now on.
void keepWindowAbove(Fl_Window& window);

class FltkForm {
 public:
  // `fontFamily` names the forms' font family ("宋体").
  FltkForm(int width, int height, std::vector<FormControl> controls, const Text& fontFamily);
  ~FltkForm();

  void setCaption(const Text& caption);
  // Carriage returns alone (and CR LF) break lines; "&" marks a shortcut letter.
  void setControl(const std::string& name, bool visible, bool enabled, bool selected,
                  const Text& text);
  void setPicture(const std::string& name, const RasterPicture& picture);

  void onClick(std::function<void(const std::string&)> clicked);
  void onTextChanged(std::function<void(const std::string&, const Text&)> changed);
  void onClose(std::function<void()> close);

  // Centred on the screen.
  void show();
  void hide();
  // Asks the window manager to keep the window above all other windows, from now on.
  void keepOnTop();
  // The outer top left corner, in screen pixels.
  void moveTo(int x, int y);
  int width() const;
  int screenWidth() const;
  // Runs `tick` on the event loop every `interval`; an interval of 0 stops it. A tick that
  // runs long delays the next one rather than piling them up.
  void setTimer(std::chrono::milliseconds interval, std::function<void()> tick);

  // Processes pending events without waiting.
  void pumpEvents();
  // Runs the event loop until `done` holds (checked after every event).
  void runUntil(const std::function<bool()>& done);
  // The X window of the form (0 before it is shown), for screenshots.
  unsigned long xWindow() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vel
