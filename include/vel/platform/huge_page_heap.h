// The heap on transparent huge pages. Reading a large drawing builds about a million small
// objects; on 4 KB pages the kernel's page faults and the TLB misses cost as much again as the
// parsing itself. glibc's allocator asks the kernel for huge pages only when GLIBC_TUNABLES says
// so, and reads that once, as the program starts: so the program starts itself again, once, with
// it said, when it has enough to read for that to pay (a start costs some 40 ms of loading).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vel/automation.h"

namespace vel {

// The GLIBC_TUNABLES value that adds huge pages for the heap to `current` (the variable's value,
// empty when unset), or nothing when `current` already says what it wants of them: a user's
// "glibc.malloc.hugetlb=0" stands, and a program started with the value is not started again.
VEL_API std::optional<std::string> tunablesWithHugePageHeap(std::string_view current);

// Whether the kernel hands out transparent huge pages to a program that asks, from the text of
// /sys/kernel/mm/transparent_hugepage/enabled ("always [madvise] never").
VEL_API bool hugePagesOffered(std::string_view enabledSetting);
// The same, asked of this machine's kernel.
VEL_API bool kernelOffersHugePages();

// Whether the arguments name enough to read for a start with huge pages to pay: files of
// `kHugePageHeapWorthFrom` bytes or more together, or a folder (an archive to walk).
inline constexpr std::uintmax_t kHugePageHeapWorthFrom = 4u << 20;
VEL_API bool worthAHugePageHeap(char** argv);

// Starts this program again, same arguments and environment, with the heap on huge pages. Returns
// (and the program goes on as it is) when the arguments name little to read, the tunable is set
// already, the kernel offers no huge pages, or the start fails.
VEL_API void restartWithHugePageHeap(char** argv);

}  // namespace vel
