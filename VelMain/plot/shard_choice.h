// Spreading one archive over several machines: `--shard I/N` takes the drawings whose position in
// the sorted list of all the arguments' drawings, counted from 0, leaves I when divided by N. Every
// machine given the same arguments sees the same list, so each drawing falls to exactly one shard.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VelMain/drawing_arguments.h"

namespace vel::app {

struct Shard {
  int index = 0;  // from 0 to count - 1
  int count = 1;
};

// "I/N" with 0 <= I < N; otherwise nothing, with the reason in `problem`.
std::optional<Shard> parseShard(std::string_view text, std::string& problem);

// The drawings of the shard, sorted by path (byte order).
std::vector<DrawingArgument> drawingsOfShard(std::vector<DrawingArgument> drawings,
                                             const Shard& shard);

}  // namespace vel::app
