// Options that several commands take, declared once so that their names and help read the same
// everywhere.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace vel::app {

// The drawings to work on, one or more, as positional arguments: files, folders or patterns
// (expandDrawingArguments says what each stands for).
void addDrawingsArgument(CLI::App& command, std::vector<std::string>& drawings);

// --recursive: folder and pattern arguments reach the whole tree below them.
void addRecursiveOption(CLI::App& command, bool& recursive);

// --schemes FILE; empty keeps the default scheme file.
void addSchemesOption(CLI::App& command, std::string& schemeFile);

// --arrange X;Y;MODE, the sheet order of frames, showing its default; another MODE than 1 to 4
// is refused as wrong usage.
CLI::Option* addArrangeOption(CLI::App& command, std::string& arrange);

}  // namespace vel::app
