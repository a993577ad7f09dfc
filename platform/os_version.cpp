/*
 * Holds a version set by setOsVersion; when none is set, osVersion reports a default-constructed
 * OsVersion.
 */
#include "vel/platform/os_version.h"

#include <mutex>

namespace vel {

namespace {
std::mutex mutex;
std::optional<OsVersion> reported;
}  // namespace

OsVersion osVersion() {
  std::lock_guard lock(mutex);
  return reported.value_or(OsVersion{});
}

void setOsVersion(std::optional<OsVersion> version) {
  std::lock_guard lock(mutex);
  reported = version;
}

}  // namespace vel
