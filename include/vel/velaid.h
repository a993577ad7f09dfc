// The auxiliary library's exported functions. Texts cross this boundary in the system ANSI code
// page (AnsiText). No export lets a failure escape; each applies its own policy.
#pragma once

#include "vel/automation.h"

#define VEL_AID_EXPORT extern "C" __attribute__((visibility("default")))

// --- Profile (INI) files ------------------------------------------------------------------------
// The key's value, at most size - 1 bytes of it; empty when the file name is empty or the file,
// section or key is missing. A failure (a negative size) is shown in a message box and gives "".
VEL_AID_EXPORT vel::AnsiText InfReadStr(vel::AnsiText iniFile, vel::AnsiText section,
                                        vel::AnsiText key, vel::Long& size);
// Empty when written; "没有指定 INI 文件" for an empty file name, "写入失败" when the profile
// could not be written (it is then left as it was).
VEL_AID_EXPORT vel::AnsiText InfWriteStr(vel::AnsiText iniFile, vel::AnsiText section,
                                         vel::AnsiText key, vel::AnsiText value);
// The key's value as an integer; 0 when missing or not beginning with a number.
VEL_AID_EXPORT vel::Long InfReadInt(vel::AnsiText iniFile, vel::AnsiText section,
                                    vel::AnsiText key);

// --- Open and save dialog -----------------------------------------------------------------------
// Shows the platform's file dialog: `mode` 6148 the save dialog (the file must exist), 1 the open
// dialog with multiple selection, anything else the open dialog for one file. `filter` is the
// system's: description, NUL, "*.a;*.b", NUL, ..., one more NUL. `files` receives element 0 the
// folder, then each chosen file's name (UTF-16 texts); the result is the number of files. A single
// file gives its folder with a trailing "/", several their folder as the dialog gives it (without
// one, unless it is the root). A cancel returns -1 and leaves `files` as it was; another failure
// is shown in a message box and returns what the result was at that moment.
VEL_AID_EXPORT vel::Long OpenFiles(vel::Long* hwndOwner, vel::AnsiText title,
                                   vel::AnsiText initialDir, vel::AnsiText filter, vel::Long mode,
                                   vel::Long instance, vel::Variant& files);

// --- Folder browser and file search -------------------------------------------------------------
// The folder the user picks (the platform's folder browser), or "" on cancel. The owner window
// handle has no meaning on this platform.
VEL_AID_EXPORT vel::AnsiText BrowseForFolder(vel::Long* hwndOwner, vel::AnsiText& prompt);
// Asks for a folder ("请选择目录："), then collects its files whose names match `filter` (patterns
// separated by ";", any letter case), with `recursive` 1 also those of every folder below it,
// depth first. `files` receives element 0 the folder with a trailing "/", then each file's path
// relative to it, as UTF-16 texts; the result is its highest index (-1: nothing found, and the
// folder alone when only subfolders were searched). A cancel returns 0 and leaves `files` as it
// was. A file name without a dot is listed with one.
VEL_AID_EXPORT vel::Long BrowseFiles(vel::Long* hwndOwner, vel::AnsiText filter,
                                     vel::Long recursive, vel::Variant& files);

// --- Pattern test ---------------------------------------------------------------------------
// -1 when the name matches at least one pattern of the list, without regard to letter case; empty
// patterns are passed over. The name stays UTF-16, as it arrives. Wildcards: ? any one character,
// * any run, # one digit, [list] one character of the list (ranges a-z; a "-" first or last is
// itself; [ ? # * are themselves inside), [!list] one character not in it. A pattern with an
// unclosed "[" or a reversed range matches nothing.
VEL_AID_EXPORT vel::VBool IsPattern(vel::Text name, vel::VArray<vel::Text>& patterns);

namespace vel::aid {
// The signature the kernel binds InfReadStr by.
using InfReadStrFunction = AnsiText(AnsiText, AnsiText, AnsiText, Long&);
// The signature the main program binds OpenFiles by.
using OpenFilesFunction = Long(Long*, AnsiText, AnsiText, AnsiText, Long, Long, Variant&);
}  // namespace vel::aid
