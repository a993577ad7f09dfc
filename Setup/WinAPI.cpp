/*
 * Names the Windows release from a version report, tests a system name against the supported list,
 * and looks for an installed program among the uninstall subkeys; the last two both rest on
 * containsIgnoreCase.
 */
#include "Setup/WinAPI.h"

#include "vel/platform/text.h"

namespace vel::setup {

Text getOSName(const OsVersion& v) {
  // Platform 1 is matched on the minor number alone; on platform 2, versions 3 and 4 are matched
  // on the major number alone.
  if (v.platformId == 1) {
    if (v.minor == 0) return u"Windows 95";
    if (v.minor == 10) return u"Windows 98";
    if (v.minor == 90) return u"Windows Mellinnium";
    return {};
  }
  if (v.platformId == 2) {
    if (v.major == 3) return u"Windows NT 3.51";
    if (v.major == 4) return u"Windows NT 4.0";
    if (v.major == 5 && v.minor == 0) return u"Windows 2000";
    if (v.major == 5 && v.minor == 1) return u"Windows XP";
    if (v.major == 5 && v.minor == 2) return u"Windows Server 2003";
    if (v.major == 6 && v.minor == 0) return u"Windows Vista";
    if (v.major == 6 && v.minor == 1) return u"Windows 7";
    return {};
  }
  return u"Failed";
}

bool containsIgnoreCase(std::u16string_view text, std::u16string_view part) {
  return foldCase(text).find(foldCase(part)) != Text::npos;
}

bool isSystemSupported(std::u16string_view systems, std::u16string_view osName) {
  // An empty name, from a release the table does not name, always passes.
  return osName.empty() || containsIgnoreCase(systems, osName);
}

bool findInstalledProgram(const RegistryView& registry, std::u16string_view name) {
  const Text root(kUninstallKey);
  for (const Text& subkey : registry.subkeys(root)) {
    // The test for "Update" in the display name is case-sensitive, unlike the name match.
    if (subkey.find(u'{') != Text::npos || subkey.starts_with(u"KB")) continue;
    Text displayName = registry.stringValue(root + u"\\" + subkey, u"DisplayName").value_or(Text());
    if (displayName.empty() || displayName.find(u"Update") != Text::npos) continue;
    // On equal lengths the subkey name is searched.
    const Text& longer = displayName.size() > subkey.size() ? displayName : subkey;
    if (containsIgnoreCase(longer, name)) return true;
  }
  return false;
}

}  // namespace vel::setup
