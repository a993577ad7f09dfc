// A short name that many objects share: an entity's type, layer and linetype take a handful of
// distinct values per drawing, so each entity keeps one pointer to a single immutable copy instead
// of its own string. Equal names are the same copy, which makes comparing two names a pointer
// compare. The copies live for the program's life (names are few and small), so a name stays
// valid in any thread after the drawing that made it is gone. Interning is thread-safe; a small
// per-thread cache lets a reader turn the same few names over and over without taking a lock.
//
// Names compare by exact spelling, as strings do; code that matches layer names without regard
// to case keeps doing so explicitly.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace vel::host {

class InternedName;

template <class T>
concept StringLike =
    std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, InternedName>;

class InternedName {
 public:
  constexpr InternedName() noexcept = default;            // the empty name
  InternedName(std::string_view s) : text_(intern(s)) {}  // NOLINT: stands for a string
  InternedName(const std::string& s) : InternedName(std::string_view(s)) {}  // NOLINT
  InternedName(const char* s) : InternedName(std::string_view(s)) {}         // NOLINT

  const std::string& str() const noexcept { return text_ ? *text_ : emptyText(); }
  std::string_view view() const noexcept { return str(); }
  operator const std::string&() const noexcept { return str(); }  // NOLINT: reads as a string
  operator std::string_view() const noexcept { return str(); }    // NOLINT
  const char* c_str() const noexcept { return str().c_str(); }
  const char* data() const noexcept { return str().data(); }
  std::size_t size() const noexcept { return str().size(); }
  bool empty() const noexcept { return text_ == nullptr; }

  friend bool operator==(const InternedName& a, const InternedName& b) noexcept {
    return a.text_ == b.text_;
  }
  friend std::strong_ordering operator<=>(const InternedName& a, const InternedName& b) noexcept {
    return a.view() <=> b.view();
  }
  // Strings of any kind compare by value without being interned first.
  template <StringLike T>
  friend bool operator==(const InternedName& a, const T& b) noexcept {
    return a.view() == std::string_view(b);
  }
  template <StringLike T>
  friend std::strong_ordering operator<=>(const InternedName& a, const T& b) noexcept {
    return a.view() <=> std::string_view(b);
  }

  friend std::ostream& operator<<(std::ostream& out, const InternedName& n);

 private:
  // The one copy of `s` (nullptr for the empty name).
  static const std::string* intern(std::string_view s);
  static const std::string& emptyText() noexcept;

  const std::string* text_ = nullptr;
};

}  // namespace vel::host

template <>
struct std::hash<vel::host::InternedName> {
  std::size_t operator()(const vel::host::InternedName& n) const noexcept {
    return std::hash<std::string_view>{}(n.view());
  }
};
