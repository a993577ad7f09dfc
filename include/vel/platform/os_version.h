// The operating system's version report, as the system's version call gives it: platform id,
// major and minor version. Linux reports a Windows NT platform with a version that no table of
// Windows releases names (10.0), so checks written against such a table let it pass.
#pragma once

#include <optional>

#include "vel/automation.h"

namespace vel {

struct OsVersion {
  Long platformId = 2;
  Long major = 10;
  Long minor = 0;
  friend bool operator==(const OsVersion&, const OsVersion&) = default;
};

VEL_API OsVersion osVersion();
// Tests report another system; an empty value goes back to the real report.
VEL_API void setOsVersion(std::optional<OsVersion> version);

}  // namespace vel
