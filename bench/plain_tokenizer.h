// The floor a DXF reader is measured against: cut the bytes into line pairs and parse the group
// code, nothing else (no values typed, no structure, no model).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace vel::bench {

inline std::size_t plainTagCount(std::string_view data) {
  const char* p = data.data();
  const char* end = p + data.size();
  std::size_t tags = 0;
  long codeSum = 0;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!nl) break;
    int code = 0;
    for (const char* c = p; c < nl; ++c)
      if (*c >= '0' && *c <= '9') code = code * 10 + (*c - '0');
    codeSum += code;
    p = nl + 1;
    nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    p = nl ? nl + 1 : end;
    ++tags;
  }
  return tags + (codeSum == -1);  // keeps the code parse from being optimised away
}

}  // namespace vel::bench
