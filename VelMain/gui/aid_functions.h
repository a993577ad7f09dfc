// The auxiliary library's dialogs and profile calls the main window uses, bound by name at their
// first call as the kernel binds the library: a window that never asks for them runs without it.
// A library that cannot be loaded is a Failure of that call.
#pragma once

#include "vel/automation.h"

namespace vel::app::gui {

// The open dialog with multiple selection; see OpenFiles in vel/velaid.h.
Long aidOpenFiles(const AnsiText& title, const AnsiText& folder, const AnsiText& filter,
                  Variant& files);
// The folder browser, then the files below it matching `filter`; see BrowseFiles.
Long aidBrowseFiles(const AnsiText& filter, bool subfolders, Variant& files);
// The folder browser alone; empty on cancel.
AnsiText aidBrowseForFolder(const AnsiText& prompt);

AnsiText aidReadProfile(const AnsiText& file, const AnsiText& section, const AnsiText& key);
// Empty when written, else why not.
AnsiText aidWriteProfile(const AnsiText& file, const AnsiText& section, const AnsiText& key,
                         const AnsiText& value);

}  // namespace vel::app::gui
