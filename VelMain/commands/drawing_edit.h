// What every drafting command shares: one drawing opened with the real host, the tool run on it
// through its export with the answers of an input script (a file, standard input when it is a
// pipe or "-", or the terminal), and the result saved to a new file or in place with one backup
// (see drawing_save.h). A tool that fails to its caller, or that changes nothing, saves nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include "VelMain/session.h"

namespace CLI {
class App;
}  // namespace CLI

namespace vel::app {

// Paths as given on the command line (the terminal's code page).
struct EditTarget {
  std::string script;  // --input: answers to the tool's prompts and picks ("-": standard input);
                       // empty: standard input when it is a pipe or a file, else the
                       // terminal
  std::string output;  // -o: where the edited drawing goes
  bool inPlace = false;
  std::string drawing;
};

// --input SCRIPT, -o OUT.dxf | --in-place (exactly one), DRAWING.
void addEditOptions(CLI::App& command, EditTarget& target);

// How the model space changed while a tool ran, counted by entity handle.
struct DrawingChanges {
  std::size_t changed = 0;  // entities there before and after whose geometry or texts differ
  std::size_t added = 0;
  std::size_t removed = 0;
  bool any() const { return changed + added + removed > 0; }
};

// What a command does once the drawing is open: run its tool, and say whether the tool got
// through (the kernel's last error is checked besides).
using EditTool = std::function<bool(core::DocRef& doc, std::ostream& err)>;
// The line printed after a tool got through, from the changes it made.
using EditReport = std::function<std::string(const DrawingChanges& changes)>;

// What a command says about its run: the line after a change, and what it looked for, said
// when it changed nothing ("no text renumbered: looked for ...").
struct EditWords {
  EditReport report;
  std::string nothingDone;
};

// 0 when the tool changed the drawing and it was saved; 1 otherwise (the tool failed, was
// cancelled or changed nothing), with the reason on err and nothing written.
int runEdit(Session& session, const EditTarget& target, const EditTool& tool,
            const EditWords& words, std::ostream& out, std::ostream& err);

}  // namespace vel::app
