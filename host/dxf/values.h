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
// The same for a tag of the stream's bytes that the stream need not keep.
double realOf(const TagStream& s, const RawTag& t);
std::int64_t integerOf(const TagStream& s, const RawTag& t);

// Whether a tag's value parses as its code's type (always for text).
bool numberParses(std::int32_t code, std::string_view value) noexcept;
// Refuses tag t, a number that does not parse, naming its value's line.
[[noreturn]] void refuseNumber(const TagStream& s, const RawTag& t);

// Every numeric tag of the stream parses; fails at the first one that does not.
void checkNumbers(const TagStream& s);

}  // namespace vel::dxf
