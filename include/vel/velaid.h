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
}  // namespace vel::aid
