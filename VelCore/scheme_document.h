// Saving a scheme list over the scheme file it was read from. The file's document is edited in
// place rather than written anew, so that what the file holds beyond the schemes' known fields
// stays as it was: elements and attributes the reader does not know, comments, the declaration,
// white space and the order of nodes, and the file's encoding with its byte-order mark. Only the
// fields whose value changed are rewritten; added schemes take the layout a new file has.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vel/plot_types.h"

namespace vel::core {

// The file's new bytes; nullopt when `existing` holds no document (empty, not well-formed), which
// the caller replaces by a new file as it always has. Failure 5 when the file is in an encoding
// that cannot be written back as it is, holds bytes that are not valid in it, or when the
// encoding cannot hold a character of a text to be written (the message names the scheme, the
// field and the character).
std::optional<std::string> rewriteSchemeFile(std::string_view existing,
                                             const std::vector<PlotScheme>& schemes);

// For each scheme of the list, the index of the file's scheme it is saved into, or -1 for one
// that is new: the first unclaimed file scheme of the same name, else the file scheme at the same
// position when no name claimed it (a renamed scheme). File schemes nobody claims were removed.
std::vector<int> matchSchemes(const std::vector<PlotScheme>& inFile,
                              const std::vector<PlotScheme>& list);

}  // namespace vel::core
