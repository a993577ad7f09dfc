// velora: the main program. Parses the command line into a job, runs it, maps the outcome to an
// exit status (exit_status.h): a command line that does not parse is wrong usage, whatever
// CLI11's own number for it; --help and --version are done.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "VelMain/command_list.h"
#include "VelMain/command_registry.h"
#include "VelMain/exit_status.h"
#include "VelMain/failure_text.h"
#include "VelMain/gui/gui_command.h"
#include "VelMain/nearest_name.h"
#include "vel/platform/file_dialog.h"
#include "vel/platform/fltk/fltk_file_dialogs.h"
#include "vel/platform/folder_browser.h"
#include "vel/platform/huge_page_heap.h"
#include "vel/platform/x11/x11_save_dialog.h"

namespace {

// With a display the file dialogs and the folder browser are windows; the terminal asks
// otherwise.
void chooseDialogBackends() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  vel::setFileDialogBackend(std::make_shared<vel::FltkFileDialog>(u"宋体"));
  vel::setFolderBrowser(std::make_shared<vel::FltkFolderBrowser>(u"宋体"));
}

// For a mistyped command ("velora plto", "velora schemes lst"): the nearest command of the
// deepest one given, when one is near enough to be meant.
void suggestCommand(CLI::App& cli) {
  CLI::App* deepest = &cli;
  // Without a filter CLI11 gives the subcommands that were given.
  while (!deepest->get_subcommands().empty()) deepest = deepest->get_subcommands().front();
  std::vector<std::string> names;
  for (const CLI::App* sub : deepest->get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  if (names.empty()) return;
  for (const std::string& given : deepest->remaining(true)) {
    if (given.starts_with("-")) continue;
    if (auto nearest = vel::app::nearestName(given, names))
      std::cerr << "velora: " << given << ": did you mean " << *nearest << "?\n";
    return;
  }
}

// The kernel keeps a run's temporary files in TMP (the folder the product has always named), but
// the PDF converter and other libraries put their scratch files where TMPDIR says: point TMPDIR at
// TMP, so that a user who moves TMP to a roomier disk moves every temporary file of the run.
// Before any thread starts, since changing the environment is not safe beside one that reads it.
void scratchFilesFollowTmp() {
  const char* tmp = std::getenv("TMP");
  if (tmp && *tmp) ::setenv("TMPDIR", tmp, 1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vel::app;
  scratchFilesFollowTmp();
  // Before anything is allocated that the restart would waste: reading a large drawing is about
  // twice as fast with the heap on huge pages.
  vel::restartWithHugePageHeap(argv);
  CLI::App cli{
      "Velora batch-plots the drawing frames of DWG and DXF drawings and offers drafting tools.\n"
      "Drawings are read from DWG (R2000 to R2018) and DXF (R12 to R2018) files; edited drawings "
      "are always saved as DXF."};
  // Set before the commands are added: each takes its parent's footer.
  cli.footer(kExitStatusHelp);
  cli.set_version_flag("--version", "velora " VELORA_VERSION);
  cli.require_subcommand(0, 1);
  std::vector<CommandRegistration> registrations = velmainCommands();
  registrations.push_back(gui::guiCommand(VELORA_VERSION));
  CommandTable commands(cli, registrations);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int status = cli.exit(e);
    if (status == 0) return kExitDone;
    suggestCommand(cli);
    return kExitWrongUsage;
  }
  // On a desktop the program by itself is the main window; elsewhere it tells its commands.
  const bool noCommand = cli.get_subcommands().empty();
  if (noCommand && !gui::displayReachable()) {
    std::cout << cli.help();
    return kExitDone;
  }
  // The PDF printer asks for its file name in a dialog on the desktop, where a helper program
  // started beside the plot answers it.
  vel::setSaveDialog(vel::makeX11SaveDialog());
  chooseDialogBackends();

  try {
    if (noCommand) {
      gui::WindowStart start;
      start.version = VELORA_VERSION;
      return gui::startMainWindow(start, std::cerr);
    }
    return commands.runChosen(std::cout, std::cerr);
  } catch (const vel::Failure& f) {
    std::cerr << "velora: " << failureText(f) << "\n";
    return kExitFailed;
  }
}
