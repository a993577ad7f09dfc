// A shortcut to a program on the user's desktop: a freedesktop launcher (a ".desktop" file) with
// the shortcut's name, target, icon and hot key. Desktops have no launcher hot keys, so the hot
// key is recorded in the launcher (X-Velora-Hotkey) for a desktop that binds it.
#pragma once

#include <filesystem>

#include "vel/automation.h"

namespace vel {

struct DesktopShortcut {
  Text name;  // the launcher's name and file name, without ".desktop"
  std::filesystem::path target;
  std::filesystem::path icon;
  Text hotkey;   // "ALT+SHIFT+P"
  Text comment;  // the menus' tooltip; no Comment line when empty
  // The menu sections, freedesktop's registered names each ending in ";" ("Graphics;"); no
  // Categories line when empty.
  std::string categories;
};

// `$XDG_DESKTOP_DIR` when set, else the folder `xdg-user-dir DESKTOP` names, else ~/Desktop.
VEL_API std::filesystem::path desktopFolder();

// Writes `folder`/name.desktop (replacing one of that name), executable so that desktops trust
// it, creating `folder` when missing, and returns its path. Failure 75 naming the file when it
// cannot be written.
VEL_API std::filesystem::path createDesktopShortcut(const std::filesystem::path& folder,
                                                    const DesktopShortcut& shortcut);

// The launcher's text.
VEL_API std::string desktopEntryText(const DesktopShortcut& shortcut);

}  // namespace vel
