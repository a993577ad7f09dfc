/*
 * Parses `--shard I/N` and picks out the drawings of one shard. `parseShard` checks the text step
 * by step and stops at the first problem, with one message naming the text as given.
 * `drawingsOfShard` sorts by path before picking positions, so every machine with the same
 * arguments picks the same way.
 */
#include "VelMain/plot/shard_choice.h"

#include <algorithm>
#include <charconv>

namespace vel::app {
namespace {

// Decimal digits only: no sign, no blanks, nothing after them.
std::optional<int> wholeNumber(std::string_view text) {
  // A leading digit is required because `from_chars` accepts a leading '-': "-1", "+1" and " 1"
  // are refused here.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too large for int gives an error code, and trailing text such as "1x" stops `end`
  // short; both are refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Shard> parseShard(std::string_view text, std::string& problem) {
  const std::string given(text);
  // The first slash splits the text, so "1/2/3" leaves "2/3" as N, which is not a whole number.
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    problem = "--shard " + given + ": expected I/N, the shard's number I from 0 and the count N";
    return std::nullopt;
  }
  std::optional<int> index = wholeNumber(text.substr(0, slash));
  std::optional<int> count = wholeNumber(text.substr(slash + 1));
  if (!index || !count) {
    problem = "--shard " + given + ": I and N must be whole numbers, as in 0/4";
    return std::nullopt;
  }
  if (*count == 0) {
    problem = "--shard " + given + ": the count of shards N must be at least 1";
    return std::nullopt;
  }
  // Together with the digit-only rule this gives 0 <= I < N, e.g. "4/4" is refused with "0 to 3".
  if (*index >= *count) {
    problem =
        "--shard " + given + ": the shard number I runs from 0 to " + std::to_string(*count - 1);
    return std::nullopt;
  }
  return Shard{*index, *count};
}

std::vector<DrawingArgument> drawingsOfShard(std::vector<DrawingArgument> drawings,
                                             const Shard& shard) {
  // A stable sort keeps repeated paths in argument order, so equal entries still land in the same
  // positions everywhere.
  std::stable_sort(
      drawings.begin(), drawings.end(),
      [](const DrawingArgument& a, const DrawingArgument& b) { return a.path < b.path; });
  std::vector<DrawingArgument> chosen;
  // With 5 sorted drawings and shard 1/2, positions 1 and 3 are kept; with N = 1 all are kept.
  for (std::size_t position = 0; position < drawings.size(); ++position)
    if (position % static_cast<std::size_t>(shard.count) == static_cast<std::size_t>(shard.index))
      chosen.push_back(drawings[position]);
  return chosen;
}

}  // namespace vel::app
