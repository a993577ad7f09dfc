// Profile (INI) access: thin wrappers over the platform's profile service with the boundary's
// conventions (ANSI texts, a message box instead of a failure).
#include <optional>

#include "VelAid/library_title.h"
#include "vel/platform/message_box.h"
#include "vel/platform/profile_file.h"
#include "vel/platform/text.h"
#include "vel/trap.h"
#include "vel/velaid.h"

using namespace vel;
using vel::aid::kLibraryTitle;

namespace {

// The message for a file name the profile service cannot be given, or nothing.
std::optional<Text> fileNameMessage(const Text& iniFile) {
  if (iniFile.empty()) return Text(u"没有指定 INI 文件");
  return std::nullopt;
}

}  // namespace

VEL_AID_EXPORT AnsiText InfReadStr(AnsiText iniFile, AnsiText section, AnsiText key, Long& size) {
  return trapExport<AnsiText>({}, [&]() -> AnsiText {
    try {
      Text file = fromAnsi(iniFile), sectionName = fromAnsi(section), keyName = fromAnsi(key);
      if (fileNameMessage(file)) return {};
      // The buffer the caller asked for cannot have a negative size.
      if (size < 0) throw Failure(err::kInvalidCall);
      return toAnsi(
          readProfileString(file, sectionName, keyName, Text(), static_cast<std::size_t>(size)));
    } catch (const Failure& f) {
      messageBox(f.description(), mb::kOkOnly, kLibraryTitle);
      return {};
    }
  });
}

VEL_AID_EXPORT AnsiText InfWriteStr(AnsiText iniFile, AnsiText section, AnsiText key,
                                    AnsiText value) {
  // Whatever stops the write is a failed write, never an empty (successful) answer.
  return trapExport<AnsiText>(toAnsi(u"写入失败"), [&]() -> AnsiText {
    Text file = fromAnsi(iniFile);
    if (std::optional<Text> message = fileNameMessage(file)) return toAnsi(*message);
    if (!writeProfileString(file, fromAnsi(section), fromAnsi(key), fromAnsi(value)))
      return toAnsi(u"写入失败");
    return {};
  });
}

VEL_AID_EXPORT Long InfReadInt(AnsiText iniFile, AnsiText section, AnsiText key) {
  return trapExport<Long>(0, [&] {
    Text file = fromAnsi(iniFile);
    // An empty name names no file: the service reads nothing and answers its default.
    if (file.empty()) return Long{0};
    return readProfileInt(file, fromAnsi(section), fromAnsi(key), 0);
  });
}
