#include "host/drawing/interned_name.h"

#include <array>
#include <mutex>
#include <ostream>
#include <unordered_set>

namespace vel::host {
namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

// Never destroyed: names handed out stay valid during static destruction and in threads that
// outlive main.
struct Pool {
  std::mutex mutex;
  std::unordered_set<std::string, TextHash, std::equal_to<>> names;  // nodes never move
};

Pool& pool() {
  static Pool* p = new Pool;
  return *p;
}

const std::string* internLocked(std::string_view s) {
  Pool& p = pool();
  std::lock_guard lock(p.mutex);
  auto it = p.names.find(s);
  if (it == p.names.end()) it = p.names.emplace(s).first;
  return &*it;
}

// Recently used names of this thread, by hash; a slot may hold another name, so a hit is checked.
constexpr std::size_t kCacheSlots = 64;
thread_local std::array<const std::string*, kCacheSlots> recent{};

}  // namespace

const std::string* InternedName::intern(std::string_view s) {
  if (s.empty()) return nullptr;
  const std::string*& slot = recent[TextHash{}(s) % kCacheSlots];
  if (slot && *slot == s) return slot;
  slot = internLocked(s);
  return slot;
}

std::ostream& operator<<(std::ostream& out, const InternedName& n) {
  return out << n.view();
}

const std::string& InternedName::emptyText() noexcept {
  static const std::string empty;
  return empty;
}

}  // namespace vel::host
