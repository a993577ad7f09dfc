// `velora schemes list|show|add|set|remove`: edits a scheme file through the kernel's
// ReadXmlFile and SaveXmlFile.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/command_registry.h"

namespace vel::app {

struct SchemesJob {
  std::string action;                    // list, show, add, set, remove
  std::string schemeFile;                // empty: the default scheme file
  std::string name;                      // the scheme's ProjectName (show, add, set, remove)
  std::vector<std::string> assignments;  // FIELD=VALUE (add, set)
};

// 0 done, 1 when the file cannot be read or written or the scheme is unknown or exists already.
int runSchemes(const SchemesJob& job, std::ostream& out, std::ostream& err);

// Needs no host: it edits the scheme file only.
CommandRegistration schemesCommand();

}  // namespace vel::app
