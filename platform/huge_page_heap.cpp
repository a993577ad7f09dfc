#include "vel/platform/huge_page_heap.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "vel/platform/atomic_file.h"

namespace vel {

namespace {

constexpr std::string_view kHugePageHeap = "glibc.malloc.hugetlb";

}  // namespace

std::optional<std::string> tunablesWithHugePageHeap(std::string_view current) {
  // Tunables are name=value pairs joined by colons; any setting of ours, whatever its value, is
  // the user's word.
  std::size_t start = 0;
  while (start <= current.size()) {
    std::size_t end = current.find(':', start);
    if (end == std::string_view::npos) end = current.size();
    std::string_view pair = current.substr(start, end - start);
    if (pair.substr(0, pair.find('=')) == kHugePageHeap) return std::nullopt;
    start = end + 1;
  }
  std::string value(current);
  if (!value.empty()) value += ':';
  value += kHugePageHeap;
  value += "=1";
  return value;
}

bool hugePagesOffered(std::string_view enabledSetting) {
  return enabledSetting.find("[always]") != std::string_view::npos ||
         enabledSetting.find("[madvise]") != std::string_view::npos;
}

bool kernelOffersHugePages() {
  try {
    return hugePagesOffered(readWholeFile("/sys/kernel/mm/transparent_hugepage/enabled"));
  } catch (const Failure&) {
    return false;  // a kernel built without them
  }
}

bool worthAHugePageHeap(char** argv) {
  namespace fs = std::filesystem;
  std::uintmax_t bytes = 0;
  for (char** argument = argv + 1; *argument; ++argument) {
    std::error_code error;
    fs::file_status status = fs::status(*argument, error);
    if (fs::is_directory(status)) return true;
    if (!fs::is_regular_file(status)) continue;
    std::uintmax_t size = fs::file_size(*argument, error);
    if (!error) bytes += size;
    if (bytes >= kHugePageHeapWorthFrom) return true;
  }
  return false;
}

void restartWithHugePageHeap(char** argv) {
  const char* set = std::getenv("GLIBC_TUNABLES");
  // A copy: setenv may free the string getenv pointed to.
  const std::optional<std::string> current = set ? std::optional<std::string>(set) : std::nullopt;
  // The environment first: the started-again program learns from it alone that it is done,
  // without looking at its arguments' files once more.
  std::optional<std::string> tunables = tunablesWithHugePageHeap(current.value_or(""));
  if (!tunables || !worthAHugePageHeap(argv) || !kernelOffersHugePages()) return;
  if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Not started again: go on as we are, and leave the variable as it was for our children.
  if (current)
    setenv("GLIBC_TUNABLES", current->c_str(), 1);
  else
    unsetenv("GLIBC_TUNABLES");
}

}  // namespace vel
