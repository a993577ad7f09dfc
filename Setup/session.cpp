#include "Setup/session.h"

#include <unistd.h>

#include <cstdlib>

#include "Setup/WinAPI.h"
#include "Setup/messages.h"
#include "vel/platform/desktop_shortcut.h"
#include "vel/platform/message_box.h"
#include "vel/platform/os_version.h"
#include "vel/platform/text.h"

namespace vel::setup {

std::filesystem::path ownProgramFile() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("/proc/self/exe") : self;
}

std::optional<OpenedPackage> openPackage(const std::filesystem::path& programFile) {
  try {
    OpenedPackage opened;
    opened.source = openFileSource(programFile);
    opened.info = readPackage(*opened.source);
    return opened;
  } catch (const PackageError&) {
    messageBox(Text(message::kPackageUnreadable), mb::kCritical,
               Text(message::kInstallFailedTitle));
    return std::nullopt;
  }
}

bool checkOperatingSystem(const PackageInfo& info) {
  if (isSystemSupported(info.systems, getOSName(osVersion()))) return true;
  messageBox(message::unsupportedSystem(info.displayName(), info.systems), mb::kInformation,
             Text(message::kInformationTitle));
  return false;
}

bool packageCarriesHost(const PackageInfo& info) {
  for (const FileEntry& entry : info.entries)
    if (entryFileName(entry.relativePath) == u"libvelhost.so") return true;
  return false;
}

RegistryView hostRegistry(const PackageInfo& info) {
  RegistryView registry = RegistryView::fromFile(RegistryView::defaultFile());
  if (packageCarriesHost(info))
    registry.setStringValue(Text(kUninstallKey) + u"\\VeloraCadHost", u"DisplayName",
                            u"AutoCAD (" + info.shortName + u" CAD host)");
  return registry;
}

bool checkCadHost(const PackageInfo&, const RegistryView& registry) {
  if (findInstalledProgram(registry, u"AutoCAD")) return true;
  messageBox(Text(message::kHostMissing), mb::kInformation, Text(message::kInformationTitle));
  return false;
}

Text defaultInstallFolder() {
  Text folder;
  if (const char* programFiles = std::getenv("ProgramFiles"); programFiles && *programFiles) {
    folder = fromUtf8(programFiles);
  } else if (::geteuid() == 0) {
    folder = u"/opt";
  } else {
    const char* home = std::getenv("HOME");
    folder = fromUtf8(home ? home : "") + u"/.local/opt";
  }
  return installFolderFrom(folder);
}

Text installFolderFrom(const Text& folderBox) {
  return folderBox.ends_with(u'/') ? folderBox : folderBox + u"/";
}

std::filesystem::path productFolder(const Text& installFolder, const PackageInfo& info) {
  return std::filesystem::path(toUtf8(installFolder)) / toUtf8(info.shortName);
}

Text shortcutName(const PackageInfo& info) {
  return info.title + u" V" + info.version;
}

std::optional<Text> createProductShortcut(const PackageInfo& info, const Text& installFolder) {
  auto target = productFolder(installFolder, info) / kMainProgram;
  try {
    createDesktopShortcut(desktopFolder(), {shortcutName(info), target, target, u"ALT+SHIFT+P"});
    return std::nullopt;
  } catch (const Failure& failure) {
    return failure.description();
  }
}

}  // namespace vel::setup
