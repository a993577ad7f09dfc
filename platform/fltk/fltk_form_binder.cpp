/*
 * Connects a FormModel to an FltkForm. Clicks and the close box go to the model, and then every
 * control is redrawn from the model's state; text changes go to the model with no render. The
 * constructor renders once so the window starts in the model's state.
 */
#include "vel/platform/fltk/fltk_form_binder.h"

namespace vel {

FltkFormBinder::FltkFormBinder(FltkForm& window, FormModel& model)
    : window_(window), model_(model), controls_(model.layout().controls) {
  window_.onClick([this](const std::string& name) {
    model_.click(name);
    render();
  });
  window_.onTextChanged(
      [this](const std::string& name, const Text& text) { model_.changeText(name, text); });
  window_.onClose([this] {
    model_.close();
    render();
  });
  render();
}

void FltkFormBinder::render() {
  window_.setCaption(model_.caption());
  for (const FormControl& c : controls_) {
    FormControlState s = model_.controlState(c.name);
    window_.setControl(c.name, s.visible, s.enabled, s.selected, s.text);
  }
}

// Shows the window, runs events until the model reports ended, then hides it.
void FltkFormBinder::runUntilEnded() {
  window_.show();
  window_.runUntil([this] { return model_.ended(); });
  window_.hide();
}

}  // namespace vel
