// Where the window's dialogs appear: over the main window, not wherever the screen puts them.
#pragma once

class Fl_Window;

namespace vel::app::gui {

// Centres `dialog` over the first shown window that is not itself (the main window); leaves it
// where it is when there is none.
void centreOverMainWindow(Fl_Window& dialog);

}  // namespace vel::app::gui
