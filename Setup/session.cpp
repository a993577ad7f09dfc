#include "Setup/session.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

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

namespace {

namespace fs = std::filesystem;

// Installed for everyone: by the superuser into the system's program folders. Anything else (a
// user's own folder, a scratch folder) is one user's, whoever installed it.
bool installedForEveryone(const fs::path& product) {
  const std::string folder = product.lexically_normal().string();
  return ::geteuid() == 0 && (folder.starts_with("/opt/") || folder.starts_with("/usr/"));
}

fs::path userDataFolder() {
  // As the XDG base directories say: a relative $XDG_DATA_HOME is to be ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return data;
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".local" / "share";
}

// The icons the product carries (icons/velora.png and .svg) copied into the icon theme every
// desktop falls back to, where menus and launchers look. The launcher names the PNG by its path,
// which every desktop shows; empty when the product carries none.
fs::path installIcons(const fs::path& product) {
  const fs::path theme = installedForEveryone(product) ? fs::path("/usr/share/icons/hicolor")
                                                       : userDataFolder() / "icons" / "hicolor";
  fs::path shown;
  for (auto [file, size] :
       {std::pair{"velora.png", "256x256"}, std::pair{"velora.svg", "scalable"}}) {
    fs::path from = product / "icons" / file, to = theme / size / "apps" / file;
    std::error_code error;
    if (!fs::is_regular_file(from, error)) continue;
    fs::create_directories(to.parent_path(), error);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (shown.empty()) shown = error ? from : to;
  }
  return shown;
}

// The main program on the PATH as "velora": /usr/local/bin for everyone, else ~/.local/bin. A file
// of that name that is not a link is someone else's and stays.
void linkOnPath(const fs::path& program) {
  const char* home = std::getenv("HOME");
  const fs::path folder = installedForEveryone(program.parent_path())
                              ? fs::path("/usr/local/bin")
                              : fs::path(home ? home : "") / ".local/bin";
  const fs::path link = folder / "velora";
  std::error_code error;
  fs::create_directories(folder, error);
  if (fs::exists(fs::symlink_status(link, error)) &&
      !fs::is_symlink(fs::symlink_status(link, error)))
    return;
  fs::remove(link, error);
  fs::create_symlink(program, link, error);
}

}  // namespace

std::optional<Text> createProductShortcut(const PackageInfo& info, const Text& installFolder) {
  const fs::path product = productFolder(installFolder, info);
  const fs::path target = product / kMainProgram;
  // A product without its icons (an older package) keeps the program as the launcher's icon.
  fs::path icon = installIcons(product);
  if (icon.empty()) icon = target;
  linkOnPath(target);
  try {
    createDesktopShortcut(desktopFolder(), {shortcutName(info), target, icon, u"ALT+SHIFT+P",
                                            u"批量打印 CAD 图纸中的图框：打印设备、打印文件或 PDF",
                                            "Graphics;Engineering;"});
    return std::nullopt;
  } catch (const Failure& failure) {
    return failure.description();
  }
}

}  // namespace vel::setup
