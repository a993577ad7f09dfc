// The save dialog as real X windows of the calling program, which every client of the display
// sees through the desktop's window calls and can answer (vel/platform/x11/x11_desktop.h).
//
// What a helper on the desktop finds, every window named in _NET_WM_NAME and WM_NAME and classed
// in WM_CLASS (instance and class alike):
//
//   top-level  the request's title                  class "VeloraSaveDialog"
//   children, directly inside it and in this order:
//     "保存在(&I):"                                 class "Static"
//     the request's folder                          class "Static"
//     "文件名(&N):"                                 class "Static"
//     the name field: the proposed name at start    class "ComboBoxEx32"
//     "保存(&S)"                                    class "Button"
//     "取消"                                        class "Button"
//   and, when the request names a sheet, one more child, never mapped:
//     the sheet's number in decimal ("17")          class "VeloraSheet"
//
// The name field's text is its window name: another program sets it by rewriting that property,
// and the dialog shows the new text. A button is pressed by a left button press and release on
// it (ButtonPress then ButtonRelease of button 1 inside the button, sent events included). Save
// answers with the field's text at that moment, trimmed; on an empty field it does nothing. The
// user may also type into the field, press Return for Save or Escape for Cancel, or close the
// window (Cancel).
#pragma once

#include <memory>

#include "vel/platform/save_dialog.h"

namespace vel {

// Opens one connection to `displayName` ($DISPLAY when null), with the font and colours every
// dialog uses, when first asked (unavailable() or ask()), and keeps it for every later dialog; a
// lost connection is opened again for the next one. A display that cannot be opened gives the
// answer kNoDisplay; a dialog that cannot be made ready or shown on it gives kNotShown at once,
// with the reason. A dialog's time counts from when the server has mapped it.
std::shared_ptr<SaveDialog> makeX11SaveDialog(const char* displayName = nullptr);

}  // namespace vel
