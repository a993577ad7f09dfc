// The file search behind BrowseFiles: the files of a folder whose names match a filter (patterns
// separated by ";", any letter case), and with recursion 1 those of every folder below it.
//
// The result is one text of fields separated by NUL: the folder with a trailing "/", then each
// matching file's path relative to it. A folder's own files come first, in the platform's listing
// order; then each subfolder in that order, depth first. A file name without a dot is given one,
// so that "*." finds it. Errors are passed over: an unreadable folder or entry contributes
// nothing. Each folder is searched once however many links lead to it, so links that form a
// cycle end the descent instead of repeating it.
#pragma once

#include "vel/automation.h"

namespace vel::aid {

Text searchFiles(const Text& folder, const Text& filter, Long recursive);

}  // namespace vel::aid
