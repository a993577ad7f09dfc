// Typed reading of raw tag values. The group code decides the type, as DXF fixes it by ranges;
// a value that does not parse as its type is refused with the file and the value's line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/dxf/tags.h"

namespace vel::dxf {

enum class ValueKind { Text, Real, Integer };

ValueKind kindOf(std::int32_t code) noexcept;

// Strict parses: spaces around the number are allowed, anything else is not.
std::optional<double> parseReal(std::string_view s) noexcept;
std::optional<std::int64_t> parseInteger(std::string_view s) noexcept;

double realAt(const TagStream& s, std::size_t i);
std::int64_t integerAt(const TagStream& s, std::size_t i);

// Every numeric tag of the stream parses; fails at the first one that does not.
void checkNumbers(const TagStream& s);

}  // namespace vel::dxf
