// Letting the caller's user interface process its pending messages (DoEvents). The caller
// registers a callback; with none registered a yield does nothing.
#pragma once

#include <functional>

#include "vel/automation.h"

namespace vel {

VEL_API void setEventPump(std::function<void()> pump);
VEL_API void doEvents();

}  // namespace vel
