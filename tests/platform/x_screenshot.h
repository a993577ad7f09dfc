// A picture of an X window (the root window: the whole screen) saved as a PNG under the build
// folder's screenshots/, for looking at what a display test showed.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>

// Xlib last: its macros (None, Bool, Status) would break headers included before it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vel::testing {

// False when the window cannot be read.
inline bool saveScreenshot(Display* display, Window window, const std::string& name) {
  XSync(display, False);
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) return false;
  XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
  auto* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
          static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
  cairo_surface_mark_dirty(s);
  std::filesystem::path folder = VEL_BINARY_DIR "/screenshots";
  std::filesystem::create_directories(folder);
  cairo_surface_write_to_png(s, (folder / (name + ".png")).c_str());
  cairo_surface_destroy(s);
  XDestroyImage(image);
  return true;
}

}  // namespace vel::testing
