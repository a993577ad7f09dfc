#include "vel/platform/library_location.h"

#include <dlfcn.h>
#include <link.h>

namespace vel {

namespace fs = std::filesystem;

fs::path folderOfLibraryContaining(const void* address) {
  Dl_info info{};
  link_map* library = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&library), RTLD_DL_LINKMAP) || !library)
    return fs::current_path();
  // The program itself has no name in the loader's list; the loader would offer argv[0] for it,
  // which may be a bare name found along PATH.
  if (!library->l_name || !*library->l_name) return folderOfProgram();
  return fs::absolute(library->l_name).parent_path();
}

fs::path folderOfProgram() {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : program.parent_path();
}

}  // namespace vel
