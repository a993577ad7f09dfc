#include "vel/platform/library_binding.h"

#include <dlfcn.h>

#include <filesystem>

#include "vel/platform/library_location.h"
#include "vel/platform/text.h"

namespace vel {

namespace fs = std::filesystem;

BoundLibrary::BoundLibrary(std::string name, const void* neighbour)
    : fileName_("lib" + name + ".so"), neighbour_(neighbour) {}

void* BoundLibrary::handle() {
  std::lock_guard lock(mutex_);
  if (handle_) return handle_;
  fs::path beside = folderOfLibraryContaining(neighbour_) / fileName_;
  std::error_code ec;
  bool besideExists = fs::exists(beside, ec);
  handle_ = dlopen(besideExists ? beside.c_str() : fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_) return handle_;
  Text what = errorDescription(err::kFileNotFound) + u"：" + fromUtf8(fileName_);
  // A file that is there but will not load (a missing dependency, another architecture) says
  // why, or it would be hard to tell from one that is missing.
  if (const char* why = dlerror(); why && besideExists) what += u"（" + fromUtf8(why) + u"）";
  throw Failure(err::kFileNotFound, what);
}

void* BoundLibrary::function(const std::string& function) {
  void* library = handle();
  dlerror();
  if (void* address = dlsym(library, function.c_str())) return address;
  throw Failure(err::kDllEntryPoint, errorDescription(err::kDllEntryPoint) + u"：" +
                                         fromUtf8(fileName_) + u" 中的 " + fromUtf8(function));
}

}  // namespace vel
