// Message boxes as FLTK windows, for programs with a display: the prompt, the style's icon and
// buttons, Enter for the default button, and Esc or the close box only where the box may be
// dismissed. The box is modal and runs the event loop until it is answered.
#pragma once

#include "vel/platform/message_box.h"

namespace vel {

class FltkMessageBox final : public MessageBoxBackend {
 public:
  int show(const MessageBoxRequest& request) override;
};

}  // namespace vel
