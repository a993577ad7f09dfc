// The installer's probes of the system: the operating system's name from its version report, the
// check of the supported systems, and whether a program is installed (from the uninstall keys).
#pragma once

#include "Setup/cipher.h"
#include "vel/platform/os_version.h"
#include "vel/platform/registry_view.h"

namespace vel::setup {

inline constexpr std::u16string_view kUninstallKey =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The name of the system in the installer's table of releases: "Windows XP", ...; "Failed" for
// an unknown platform, empty for a release of a known platform that the table does not name.
Text getOSName(const OsVersion& version);

// Whether `systems` (the header's supported systems) names `osName`, letters compared without
// regard to case; an empty name is named by every text.
bool isSystemSupported(std::u16string_view systems, std::u16string_view osName);

// An uninstall entry whose key name or display name (the longer one) contains `name`, letters
// compared without regard to case. Keys with "{" or beginning "KB", and entries without a
// display name or whose display name contains "Update", are skipped.
bool findInstalledProgram(const RegistryView& registry, std::u16string_view name);

// Whether letters compared without regard to case, `text` contains `part`.
bool containsIgnoreCase(std::u16string_view text, std::u16string_view part);

}  // namespace vel::setup
