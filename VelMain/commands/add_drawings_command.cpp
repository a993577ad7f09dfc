#include "VelMain/commands/add_drawings_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "VelMain/commands/edit_input.h"
#include "vel/controls.h"
#include "vel/platform/file_dialog.h"
#include "vel/platform/library_binding.h"
#include "vel/platform/text.h"
#include "vel/velaid.h"
#include "vel/velcore.h"

namespace vel::app {
namespace {

using namespace std::string_literals;

constexpr Long kMultiSelect = 1;
// Drawings are DWG and DXF files; the second entry lets any file be picked.
const Text kDrawingFilter = u"图形文件 (*.dwg;*.dxf)\0*.dwg;*.dxf\0所有文件 (*.*)\0*.*\0\0"s;

// Bound at the first dialog, as the kernel binds the library: the other commands run without it.
Long openFiles(Long* owner, const AnsiText& title, const AnsiText& folder, const AnsiText& filter,
               Long mode, Variant& files) {
  static BoundLibrary aid("VelAid", reinterpret_cast<const void*>(&openFiles));
  static BoundFunction<aid::OpenFilesFunction> open(aid, "OpenFiles");
  return open(owner, title, folder, filter, mode, 0, files);
}

}  // namespace

int runAddDrawings(const AddDrawingsJob& job, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  std::string folder = job.folder.empty() ? std::filesystem::current_path(ec).string() : job.folder;
  auto box = std::make_shared<MemoryListBox>();
  core::ListBoxRef list = box;
  Long owner = 0;
  while (true) {
    Variant files;
    Long chosen =
        openFiles(&owner, toAnsi(u"添加图纸"), folder, toAnsi(kDrawingFilter), kMultiSelect, files);
    if (chosen < 1) break;
    AddToList(list, files);
    // The next dialog opens where the last choice was made, as the system's dialog remembers.
    folder = toAnsi(files.toArray()[0].toText());
  }
  if (box->items().empty()) fmt::print(err, "velora: no drawings chosen\n");
  for (const Text& path : box->items()) fmt::print(out, "{}\n", toAnsi(path));
  return 0;
}

CommandRegistration addDrawingsCommand() {
  return {
      .name = "add-drawings",
      .help =
          "Choose drawings in the open dialog (again until cancelled) and print the list, "
          "without duplicates",
      .define = [](CLI::App& command) -> CommandRun {
        auto job = std::make_shared<AddDrawingsJob>();
        command.add_option("--folder", job->folder, "Folder the dialog opens in")
            ->check(CLI::ExistingDirectory);
        return [job](Session&, std::ostream& out, std::ostream& err) {
          // Answers piped in are the dialog's, one name field a line, even where a display
          // would show the window: whoever pipes them is not there to click.
          if (standardInputGivesAnswers())
            setFileDialogBackend(std::make_shared<TerminalFileDialog>());
          return runAddDrawings(*job, out, err);
        };
      },
      .needsHost = false,
  };
}

}  // namespace vel::app
