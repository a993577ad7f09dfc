// `velora schemes list|show|add|set|remove`: edits a scheme file through the kernel's
// ReadXmlFile and SaveXmlFile.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/command_registry.h"
#include "VelMain/session.h"

namespace vel::app {

struct SchemesJob {
  std::string action;                    // list, show, add, set, remove
  std::string schemeFile;                // empty: the default scheme file
  std::string name;                      // the scheme's ProjectName (show, add, set, remove)
  std::vector<std::string> assignments;  // FIELD=VALUE (add, set)
};

// The host, opened when first asked for; null when none can be had.
using HostOnDemand = std::function<Session*()>;

// 0 done; 1 when the file cannot be read or written, the scheme is unknown or exists already, or
// the host needed for a check cannot be had; 2 when an added or changed scheme is refused: an
// unknown field, a value that does not convert, fewer than one copy, a device or paper it cannot
// be plotted on, a plot style table `velora styles` does not list. A scheme that is added, or
// whose PrinterName or PaperCanonicalName is set, is checked with the host, which gives its
// PaperWidth, PaperHeight and (when empty) PaperLocaleName; one that names no device yet is kept
// with a note. Without --schemes, a change the shipped file cannot take goes to the user's own
// copy (scheme_location.h).
int runSchemes(const SchemesJob& job, std::ostream& out, std::ostream& err,
               const HostOnDemand& host = {});

// Opens the host only to check a scheme's device and paper: listing and showing need none.
CommandRegistration schemesCommand();

}  // namespace vel::app
