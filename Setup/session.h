// One run of the installer, whatever its front (the wizard or a scripted install): the package
// read from the program's own file, the system checks, the product folder and the shortcut.
// Users see the checks' verdicts through the process-wide message box.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "Setup/package.h"
#include "vel/platform/registry_view.h"

namespace vel::setup {

// The installer's own program file: /proc/self/exe, so that a renamed copy finds its package.
std::filesystem::path ownProgramFile();

struct OpenedPackage {
  std::unique_ptr<PackageSource> source;
  PackageInfo info;
};

// Reads the package; a fault shows "文件读取失败…" (title "安装失败：", error icon) and gives
// nothing.
std::optional<OpenedPackage> openPackage(const std::filesystem::path& programFile);

// The operating-system check; a refusal shows its message and gives false.
bool checkOperatingSystem(const PackageInfo& info);

// The registry the host check reads, with the host this package carries added to it: a package
// that carries its own CAD host (the host library) answers an uninstall entry for it, so that a
// machine without any other host installs it. Without one, only the registry file decides.
RegistryView hostRegistry(const PackageInfo& info);
bool packageCarriesHost(const PackageInfo& info);

// The CAD host check; a refusal shows its message and gives false.
bool checkCadHost(const PackageInfo& info, const RegistryView& registry);

// The folder box's first text: $ProgramFiles when set, else /opt for the superuser, else
// ~/.local/opt; always ending in "/".
Text defaultInstallFolder();
// The folder box's text made an installation folder: "/" appended unless it ends with one.
Text installFolderFrom(const Text& folderBox);
std::filesystem::path productFolder(const Text& installFolder, const PackageInfo& info);

// The main program's file name in the product folder.
inline constexpr std::string_view kMainProgram = "Velora";

// The desktop launcher's name: title + " V" + version.
Text shortcutName(const PackageInfo& info);
// The desktop launcher: title + " V" + version, to the main program (which opens its window), hot
// key ALT+SHIFT+P, with the product's icon installed in the icon theme; and the main program on the
// PATH as "velora" (~/.local/bin for a user, /usr/local/bin for the system).
// Gives the failure's description when it cannot be written.
std::optional<Text> createProductShortcut(const PackageInfo& info, const Text& installFolder);

}  // namespace vel::setup
