// The installer's texts that more than one place shows.
#pragma once

#include "Setup/cipher.h"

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

}  // namespace vel::setup::message
