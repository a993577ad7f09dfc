// The installer's texts that more than one place shows.
#pragma once

#include <filesystem>
#include <vector>

#include "Setup/cipher.h"
#include "vel/platform/text.h"

namespace vel::setup::message {

inline constexpr std::u16string_view kPackageUnreadable =
    u"文件读取失败，请联系软件供应商重新获取安装文件！";
inline constexpr std::u16string_view kInstallFailedTitle = u"安装失败：";
inline constexpr std::u16string_view kInformationTitle = u"提示信息：";
inline constexpr std::u16string_view kHostMissing =
    u"未检测到您的计算机中有安装AutoCAD软件，请安装AutoCAD 2000以上版本后再运行本程序进行安装！";
inline constexpr std::u16string_view kFolderPrompt = u"选择安装目录：";

// "很抱歉，<name>暂时不支持您的操作系统。" CR CR "目前支持的操作系统：<systems>。"
inline Text unsupportedSystem(const Text& displayName, const Text& systems) {
  return u"很抱歉，" + displayName + u"暂时不支持您的操作系统。\r\r目前支持的操作系统：" + systems +
         u"。";
}

// A shortcut that cannot be made leaves a complete installation: said, and the install finishes.
inline Text shortcutFailed(const Text& description) {
  return u"软件已安装完成，但无法创建桌面快捷方式：" + description;
}

// Where the program went and how to start it; the finish page and the unattended run say it.
// `shortcut` is the desktop launcher's name, empty when none was made.
inline Text whereInstalled(const std::filesystem::path& mainProgram, const Text& shortcut) {
  Text program = fromUtf8(mainProgram.string());
  Text text = u"程序位置：" + program + u"\r启动：";
  if (!shortcut.empty()) text += u"双击桌面上的“" + shortcut + u"”，或";
  return text + u"在终端运行 " + program;
}

// The user's own copies that a reinstall kept, with where the package's copies went.
inline Text keptUserFiles(const std::vector<std::filesystem::path>& kept) {
  Text text;
  for (const auto& file : kept) {
    Text name = fromUtf8(file.string());
    if (!text.empty()) text += u"\r";
    text += u"已保留您修改过的 " + name + u"，新版本的文件安装为 " + name + u".new。";
  }
  return text;
}

}  // namespace vel::setup::message
