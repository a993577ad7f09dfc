// velora: the main program. Parses the command line into a job, runs it, maps the outcome to an
// exit status: 0 success, 1 a drawing or command failed; a command line that does not parse ends
// with CLI11's message and its own non-zero status (105 and up), --help with 0.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "VelMain/command_list.h"
#include "VelMain/command_registry.h"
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

}  // namespace

int main(int argc, char** argv) {
  // Before anything is allocated that the restart would waste: reading a large drawing is about
  // twice as fast with the heap on huge pages.
  vel::restartWithHugePageHeap(argv);
  CLI::App cli{
      "Velora batch-plots the drawing frames of DXF drawings and offers drafting tools.\n"
      "Drawings are DXF files (R12 to R2018); save DWG drawings as DXF first."};
  cli.require_subcommand(1);
  vel::app::CommandTable commands(cli, vel::app::velmainCommands());

  CLI11_PARSE(cli, argc, argv);
  // The PDF printer asks for its file name in a dialog on the desktop, where a helper program
  // started beside the plot answers it.
  vel::setSaveDialog(vel::makeX11SaveDialog());
  chooseDialogBackends();

  try {
    return commands.runChosen(std::cout, std::cerr);
  } catch (const vel::Failure& f) {
    std::cerr << "velora: " << f.what() << "\n";
    return 1;
  }
}
