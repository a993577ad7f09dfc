// The drawings a command's arguments stand for. An argument is a drawing file; a folder, standing
// for the drawings directly in it (".dwg" and ".dxf" in any letter case), or with recursion for
// those of the whole tree below it; or a name with wildcards (? * # [list] [!list]) in its last
// part, standing for the drawings of that folder whose names match it without regard to case.
// Files that are not drawings are passed over; a folder or pattern that yields no drawing is told
// on `err`. Arguments that yield no drawing at all end the command as failed, with noDrawingLine.
// Each drawing comes once, however many arguments or links lead to it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vel::app {

struct DrawingArgument {
  std::string path;       // in the terminal's (the ANSI) code page
  std::string subfolder;  // below the folder argument it was found in ("a/b/"), else empty
};

std::vector<DrawingArgument> expandDrawingArguments(const std::vector<std::string>& arguments,
                                                    bool recursive, std::ostream& err);

// What a command whose arguments stood for no drawing says last: what was looked for, where.
std::string noDrawingLine(const std::vector<std::string>& arguments, bool recursive);

std::vector<std::string> drawingPaths(const std::vector<DrawingArgument>& drawings);

}  // namespace vel::app
