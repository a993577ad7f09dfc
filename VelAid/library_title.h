// The title of the library's message boxes.
#pragma once

#include "vel/automation.h"

namespace vel::aid {

// Without a title of its own a message box carries the library's name, as the runtime does.
inline const Text kLibraryTitle = u"VelAid";

}  // namespace vel::aid
