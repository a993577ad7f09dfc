// Profile (INI) files with the Windows profile semantics: sections and keys compared without
// regard to letter case, names and values trimmed, a value in matching quotes read without them,
// the file's bytes in the ANSI code page. A bare file name (no folder) lives in the "Windows
// folder": $VELORA_WINDOWS_DIR when set, else $XDG_CONFIG_HOME/velora, else ~/.config/velora.
// Writing replaces the whole file atomically, so a failure never leaves half a profile.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "vel/automation.h"

namespace vel {

// Where a profile name points: a name without "/" is taken from the Windows folder.
VEL_API std::filesystem::path profilePath(const Text& file);

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key is
// missing. At most `bufferSize` - 1 bytes in the ANSI code page come back, cut at the last whole
// character that fits (a profile buffer of 0 or 1 bytes holds no value).
VEL_API Text readProfileString(const Text& file, const Text& section, const Text& key,
                               const Text& defaultValue, std::size_t bufferSize);

// The key's value read as an integer as the profile service reads it: optional spaces, an
// optional sign, decimal digits (or "0x" and hexadecimal ones); `defaultValue` when the key is
// missing, 0 when its value does not begin with a number.
VEL_API Long readProfileInt(const Text& file, const Text& section, const Text& key,
                            Long defaultValue);

// Sets `key` in `section` to `value`, creating the file and the section when missing; every other
// line of the file stays as it was. False when the file cannot be read or written.
VEL_API bool writeProfileString(const Text& file, const Text& section, const Text& key,
                                const Text& value);

}  // namespace vel
