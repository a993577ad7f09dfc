#include "platform/x11/properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <memory>
#include <string>

#include "vel/platform/text.h"

namespace vel::x11 {
namespace {

struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};

// The whole of a property of 8-, 16- or 32-bit items, as Xlib hands it over (32-bit items as
// longs).
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  std::unique_ptr<unsigned char, XFreeDeleter> data;
};

Property readProperty(Display* display, Window window, Atom property, Atom type) {
  Property p;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &p.type, &p.format,
                         &p.count, &after, &data) != Success) {
    return {};
  }
  p.data.reset(data);
  return p;
}

Text fromLatin1(const unsigned char* bytes, std::size_t count) {
  return Text(bytes, bytes + count);  // Latin-1 is the first 256 code points
}

bool isLatin1(const Text& text) {
  for (char16_t c : text)
    if (c > 0xFF) return false;
  return true;
}

}  // namespace

Atoms::Atoms(Display* display)
    : netWmName(XInternAtom(display, "_NET_WM_NAME", False)),
      utf8String(XInternAtom(display, "UTF8_STRING", False)),
      wmState(XInternAtom(display, "WM_STATE", False)),
      netActiveWindow(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      netSupported(XInternAtom(display, "_NET_SUPPORTED", False)) {}

Text readWindowText(Display* display, const Atoms& atoms, Window window) {
  Property name = readProperty(display, window, atoms.netWmName, atoms.utf8String);
  if (name.data && name.type == atoms.utf8String && name.format == 8)
    return fromUtf8({reinterpret_cast<const char*>(name.data.get()), name.count});

  Property legacy = readProperty(display, window, XA_WM_NAME, AnyPropertyType);
  if (!legacy.data || legacy.format != 8) return {};
  if (legacy.type == XA_STRING) return fromLatin1(legacy.data.get(), legacy.count);
  if (legacy.type == atoms.utf8String)
    return fromUtf8({reinterpret_cast<const char*>(legacy.data.get()), legacy.count});
  // Compound text and the like: let Xlib convert.
  XTextProperty property{legacy.data.get(), legacy.type, legacy.format, legacy.count};
  char** list = nullptr;
  int count = 0;
  Text text;
  if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list) {
    for (int i = 0; i < count; ++i) text += fromUtf8(list[i]);
    XFreeStringList(list);
  }
  return text;
}

void writeWindowText(Display* display, const Atoms& atoms, Window window, const Text& text) {
  std::string utf8 = toUtf8(text);
  XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  // WM_NAME as ICCCM readers expect it where Latin-1 holds the text; otherwise in UTF-8, as the
  // common toolkits write it.
  if (isLatin1(text)) {
    std::string latin1(text.begin(), text.end());
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
  } else {
    XChangeProperty(display, window, XA_WM_NAME, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
  }
}

Text readClassName(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return {};
  Text className = hint.res_class ? fromUtf8(hint.res_class) : Text{};
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return className;
}

void writeClassName(Display* display, Window window, const Text& className) {
  std::string name = toUtf8(className);
  XClassHint hint{name.data(), name.data()};
  XSetClassHint(display, window, &hint);
}

bool hasProperty(Display* display, Window window, Atom property) {
  return readProperty(display, window, property, AnyPropertyType).type != None;
}

std::optional<Window> windowProperty(Display* display, Window window, Atom property) {
  Property p = readProperty(display, window, property, XA_WINDOW);
  if (!p.data || p.type != XA_WINDOW || p.format != 32 || p.count < 1) return std::nullopt;
  return static_cast<Window>(reinterpret_cast<const long*>(p.data.get())[0]);
}

std::vector<Atom> atomListProperty(Display* display, Window window, Atom property) {
  Property p = readProperty(display, window, property, XA_ATOM);
  if (!p.data || p.type != XA_ATOM || p.format != 32) return {};
  const auto* items = reinterpret_cast<const long*>(p.data.get());
  return std::vector<Atom>(items, items + p.count);
}

}  // namespace vel::x11
