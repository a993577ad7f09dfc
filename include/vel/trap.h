// The one trap every export runs its body in: no exception crosses a library boundary, and a
// failure that "goes to the caller" is kept as this thread's last error of this library.
#pragma once

#include <new>
#include <utility>

#include "vel/automation.h"

namespace vel {

struct LastError {
  Long number = 0;
  Text description;
};

namespace detail {
// Hidden visibility gives every library its own copy: each library's VelLastError reports only
// what that library's exports recorded.
inline thread_local LastError lastError;
}  // namespace detail

inline const LastError& lastError() noexcept {
  return detail::lastError;
}
inline void clearLastError() noexcept {
  detail::lastError = {};
}
inline void setLastError(const Failure& f) {
  detail::lastError.number = f.number();
  detail::lastError.description = f.description();
}

// Runs an export's body. A Failure that escapes it is recorded as the last error and the export
// returns its default result; an unexpected C++ exception is recorded the same way under the
// number the runtime uses for it, so the process stays sound.
template <class R, class Body>
R trapExport(R defaultResult, Body&& body) noexcept {
  clearLastError();
  try {
    return std::forward<Body>(body)();
  } catch (const Failure& f) {
    setLastError(f);
  } catch (const std::bad_alloc&) {
    setLastError(Failure(err::kOutOfMemory));
  } catch (...) {
    setLastError(Failure(err::kInvalidCall));
  }
  return defaultResult;
}

template <class Body>
void trapExport(Body&& body) noexcept {
  trapExport<int>(0, [&] {
    std::forward<Body>(body)();
    return 0;
  });
}

}  // namespace vel
