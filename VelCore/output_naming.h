// Names of everything the batch plot writes: plot files, PDFs, temporary plot files and folders,
// and the attribute value that names a run of frames. Pure text work; the driver does the files.
#pragma once

#include <optional>
#include <string>

#include "vel/automation.h"

namespace vel::core {

// The document's name up to its last "."; a name without "." is its own stem.
Text drawingStem(const Text& documentName);

// 1 → "001", 12 → "012", 123 → "123", 1234 → "1234".
Text threeDigitNumber(Long i);

// The pattern, for makeUniqueFolder, of the private temporary folder of one batch plot call: TMP
// (when set and not empty) + "/bpTmp" + drawing index + "-XXXXXX", else below "/tmp".
Text temporaryFolderPattern(const std::optional<Text>& tmp, Long drawingIndex);

// The output folder of a drawing, ending in "/": the drawing's own folder when the option text
// contains "<FilePath>" anywhere, else the option text.
Text outputFolder(const Text& option, const Text& drawingFolder);

// The attribute tag of a name rule "<Att:TAG>": the rule without its first five characters and
// its last one. A rule shorter than six characters names no tag (empty).
Text nameRuleTag(const Text& nameRule);

// An attribute value made safe as a file name inside the output folder: "/", "\", NUL, control
// characters and the characters other file systems refuse (: * ? " < > |) become "_", and a value
// of "." or ".." becomes "_", so no name can leave the folder or make a subfolder.
Text safeFileName(const Text& value);

}  // namespace vel::core
