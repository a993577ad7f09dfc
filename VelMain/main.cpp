// velora: the main program. Parses the command line into a job, runs it, maps the outcome to an
// exit status (0 success, 1 a drawing or command failed, 2 usage).
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <iostream>

#include "VelMain/device_commands.h"
#include "VelMain/frames_command.h"
#include "VelMain/info_command.h"
#include "VelMain/plot_command.h"
#include "VelMain/schemes_command.h"
#include "VelMain/session.h"

namespace {

constexpr const char* kSchemesHelp =
    "Plot scheme file (default: Date/PlotSet.xml beside the velora program)";

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "Velora batch-plots the drawing frames of DXF drawings and offers drafting tools.\n"
      "Drawings are DXF files (R12 to R2018); save DWG drawings as DXF first."};
  cli.require_subcommand(1);

  vel::app::InfoJob info;
  auto* infoCommand = cli.add_subcommand(
      "info", "Open each drawing with the host and list its entities, blocks and attributes");
  infoCommand->add_option("drawings", info.drawings, "DXF drawings")->required();

  vel::app::FramesJob frames;
  auto* framesCommand = cli.add_subcommand(
      "frames", "List the frames of each drawing in plotting order, with scheme and scale");
  framesCommand->add_option("--schemes", frames.schemeFile, kSchemesHelp);
  framesCommand
      ->add_option("--arrange", frames.arrange,
                   "Sheet order X;Y;MODE: X=0 left to right, Y=0 top to bottom; MODE 1 by left "
                   "edge, 2 by bottom edge, 3 rows, 4 columns")
      ->capture_default_str();
  framesCommand->add_flag("--json", frames.json,
                          "One JSON object per drawing: {\"drawing\", \"frames\": [...]}");
  framesCommand->add_option("drawings", frames.drawings, "DXF drawings")->required();

  vel::app::SchemesJob schemes;
  auto* schemesCommand = cli.add_subcommand("schemes", "List and edit plot schemes");
  schemesCommand->require_subcommand(1);
  schemesCommand->add_option("--schemes", schemes.schemeFile, kSchemesHelp);
  auto addAction = [&](const char* action, const char* help, bool named, bool assigns) {
    auto* sub = schemesCommand->add_subcommand(action, help);
    sub->callback([&schemes, action] { schemes.action = action; });
    if (named) sub->add_option("name", schemes.name, "Scheme name (ProjectName)")->required();
    if (assigns)
      sub->add_option("fields", schemes.assignments,
                      "FIELD=VALUE, e.g. PrinterName=\"PDF Writer\" BlockName=A4a;A4b IsUse=True");
  };
  addAction("list", "List the schemes", false, false);
  addAction("show", "Show every field of one scheme", true, false);
  addAction("add", "Add a scheme (in use, one copy, unless the fields say otherwise)", true, true);
  addAction("set", "Change fields of a scheme", true, true);
  addAction("remove", "Remove a scheme (removing the last one removes the file)", true, false);

  vel::app::PlotJob plot;
  auto* plotCommand = cli.add_subcommand(
      "plot",
      "Plot every frame of each drawing with its scheme: to the scheme's device, to plot files "
      "(--to-file) or, for the PDF printer, to PDF through Ghostscript, merged as --pdf-mode "
      "says. Ctrl-C stops after the frame being plotted.");
  plotCommand->add_option("--schemes", plot.schemeFile, kSchemesHelp);
  plotCommand
      ->add_option("--out", plot.outputFolder,
                   "Output folder; <FilePath> means each drawing's own folder")
      ->capture_default_str();
  plotCommand
      ->add_option("--pdf-mode", plot.pdfMode,
                   "0 a PDF per frame (DRAWING-001.pdf...), 1 one PDF per drawing, 2 one PDF per "
                   "run of frames with the same --name-rule attribute value")
      ->check(CLI::Range(0, 2))
      ->capture_default_str();
  plotCommand
      ->add_option("--name-rule", plot.nameRule,
                   "In --pdf-mode 2, <Att:TAG> names each PDF after the frame attribute TAG")
      ->capture_default_str();
  plotCommand
      ->add_option("--arrange", plot.arrange,
                   "Sheet order X;Y;MODE: X=0 left to right, Y=0 top to bottom; MODE 1 by left "
                   "edge, 2 by bottom edge, 3 rows, 4 columns")
      ->capture_default_str();
  plotCommand->add_flag("--to-file", plot.toFile, "Every frame to a plot file DRAWING-001.plt...");
  plotCommand->add_flag("--auto-rotate", plot.autoRotate,
                        "Turn portrait frames on wide paper (and landscape on tall) by 90°");
  plotCommand->add_flag("--rotate180", plot.rotate180, "Turn every plot by a further 180°");
  plotCommand->add_flag("--overwrite", plot.overwrite,
                        "Replace existing outputs (default: keep one .bak copy)");
  plotCommand
      ->add_option("--pdf-printer", plot.pdfPrinter,
                   "Devices whose name contains this text take the PDF route")
      ->capture_default_str();
  plotCommand->add_option("drawings", plot.drawings, "DXF drawings")->required();

  vel::app::DeviceJob deviceJob;
  auto* devicesCommand = cli.add_subcommand("devices", "List the plot devices of the host");
  devicesCommand->callback([&] { deviceJob.query = vel::app::DeviceQuery::Devices; });
  auto* stylesCommand = cli.add_subcommand(
      "styles", "List the colour-dependent plot style tables (.ctb) of the plot styles folder");
  stylesCommand->callback([&] { deviceJob.query = vel::app::DeviceQuery::Styles; });
  auto* papersCommand = cli.add_subcommand(
      "papers", "List a device's papers: canonical name, then the name shown to users");
  papersCommand->add_option("device", deviceJob.device, "Plot device name")->required();
  papersCommand->callback([&] { deviceJob.query = vel::app::DeviceQuery::Papers; });
  auto* paperSizeCommand = cli.add_subcommand(
      "paper-size", "Print a paper's width and height in millimetres, as schemes store them");
  paperSizeCommand->add_option("device", deviceJob.device, "Plot device name")->required();
  paperSizeCommand->add_option("paper", deviceJob.paper, "Canonical paper name")->required();
  paperSizeCommand->callback([&] { deviceJob.query = vel::app::DeviceQuery::PaperSize; });

  CLI11_PARSE(cli, argc, argv);

  try {
    if (*schemesCommand) return vel::app::runSchemes(schemes, std::cout, std::cerr);
    vel::app::Session session;
    if (!vel::app::openSession(session)) return 1;
    if (*infoCommand) return vel::app::runInfo(session, info, std::cout, std::cerr);
    if (*framesCommand) return vel::app::runFrames(session, frames, std::cout, std::cerr);
    if (*plotCommand) {
      plot.showProgress = isatty(STDERR_FILENO) != 0;
      return vel::app::runPlot(session, plot, std::cout, std::cerr);
    }
    if (*devicesCommand || *stylesCommand || *papersCommand || *paperSizeCommand)
      return vel::app::runDeviceQuery(session, deviceJob, std::cout, std::cerr);
  } catch (const vel::Failure& f) {
    std::cerr << "velora: " << f.what() << "\n";
    return 1;
  }
  return 2;
}
