// A form model shown in an FltkForm: clicks, typing and the close box go to the model by control
// name, and the window is drawn again from the model after each click and close (not after
// typing, which would move the caret of the box being typed in). A model that changes by itself
// (a timer, a copy under way) asks for render().
#pragma once

#include <vector>

#include "vel/platform/fltk/fltk_form.h"
#include "vel/platform/form_model.h"

namespace vel {

class FltkFormBinder {
 public:
  // Both must outlive the binder. Draws the window once.
  FltkFormBinder(FltkForm& window, FormModel& model);
  FltkFormBinder(const FltkFormBinder&) = delete;
  FltkFormBinder& operator=(const FltkFormBinder&) = delete;

  void render();
  // Shows the window and runs its events until the model has ended, then hides it.
  void runUntilEnded();

 private:
  FltkForm& window_;
  FormModel& model_;
  std::vector<FormControl> controls_;
};

}  // namespace vel
