/*
 * Centres a dialog over another shown window: for example, 560×300 over 1000×700 at (100, 50)
 * lands at (320, 250).
 */
#include "VelMain/gui/window_placement.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace vel::app::gui {

void centreOverMainWindow(Fl_Window& dialog) {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (w == &dialog) continue;
    dialog.position(w->x() + (w->w() - dialog.w()) / 2, w->y() + (w->h() - dialog.h()) / 2);
    return;
  }
}

}  // namespace vel::app::gui
