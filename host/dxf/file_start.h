// What the first bytes of a file say it is, so that a file that cannot be a text DXF drawing is
// refused with the reason (a DWG file and its release, a binary DXF, something else altogether)
// before it is read as tags. Pure: the caller reads the bytes.
#pragma once

#include <string>
#include <string_view>

#include "vel/automation.h"

namespace vel::dxf {

enum class FileStartKind {
  kEmpty,
  kTextDxf,      // begins with a group code line: a drawing as far as the start can tell
  kBinaryDxf,    // the binary DXF sentinel
  kDwg,          // a DWG file's "AC10xx" (or older "AC1.x") version magic
  kNotADrawing,  // anything else
};

struct FileStart {
  FileStartKind kind = FileStartKind::kEmpty;
  std::string magic;    // kDwg: the magic as found, e.g. "AC1032"
  std::string release;  // kDwg: the first release that writes it, e.g. "R2018"; empty when unknown
  std::string shown;    // the first bytes (at most 16), printable ASCII as is, others escaped
};

// `head` is the start of the file; 64 bytes are plenty.
VEL_API FileStart classifyFileStart(std::string_view head);

}  // namespace vel::dxf
