// Setup: the installation wizard, or with --unattended --folder DIR an install without windows.
// Here the program picks its window backends (FLTK) and wires the wizard's model to its window.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "Setup/Form1.h"
#include "Setup/WinAPI.h"
#include "Setup/arguments.h"
#include "Setup/form_layout.h"
#include "Setup/session.h"
#include "Setup/unattended.h"
#include "vel/platform/fltk/fltk_form.h"
#include "vel/platform/fltk/fltk_form_binder.h"
#include "vel/platform/fltk/fltk_message_box.h"
#include "vel/platform/message_box.h"
#include "vel/platform/raster_picture.h"

namespace {

using namespace vel;
using namespace vel::setup;

class WizardPort final : public Form1Port {
 public:
  WizardPort(FltkForm& window, const PackageInfo& info) : window_(window), info_(info) {}

  Text browseFolder(const Text& prompt) override { return browseFolderFltk(prompt); }
  PictureBox& progressPicture() override { return picture_; }
  RasterPicture& picture() { return picture_; }
  void pumpEvents() override { window_.pumpEvents(); }
  void wait(std::chrono::milliseconds pace) override {
    // The window stays alive while the copy waits.
    auto until = std::chrono::steady_clock::now() + pace;
    while (std::chrono::steady_clock::now() < until) {
      window_.pumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::unique_ptr<InstallTarget> installTarget(const std::filesystem::path& product) override {
    return std::make_unique<DiskTarget>(product);
  }
  bool hostInstalled() override { return findInstalledProgram(hostRegistry(info_), u"AutoCAD"); }
  std::optional<Text> createShortcut(const Text& installFolder) override {
    return createProductShortcut(info_, installFolder);
  }

 private:
  FltkForm& window_;
  const PackageInfo& info_;
  // Picture2 is 409 x 25 pixels with its sunken border.
  RasterPicture picture_{405, 21, 2};
};

int runWizard(std::chrono::milliseconds pace) {
  if (!std::getenv("DISPLAY")) {
    std::cerr << "Setup: the wizard needs a display; use --unattended --folder DIR without one\n";
    return 1;
  }
  setMessageBoxBackend(std::make_shared<FltkMessageBox>());
  useFontFamilyEverywhere(u"宋体");
  auto package = openPackage(ownProgramFile());
  if (!package || !checkOperatingSystem(package->info)) return 1;

  FormLayout layout = form1WindowLayout();
  FltkForm window(layout.width, layout.height, layout.controls, u"宋体");
  WizardPort port(window, package->info);
  Form1 form(package->info, *package->source, defaultInstallFolder(), port, pace);
  FltkFormBinder binder(window, form);
  bool pictureDrawn = false;
  form.onChange([&] {
    pictureDrawn = pictureDrawn || form.pageIndex() >= 3;
    binder.render();
    if (pictureDrawn) window.setPicture("Picture2", port.picture());
  });
  form.start();
  // The welcome picture: the product's name on a band of its colour.
  RasterPicture welcome(twipsToPixels(2415), twipsToPixels(4575), 0);
  welcome.FillBox(0, 0, welcome.ScaleWidth(), welcome.ScaleHeight(), 0x9A5A1E);
  welcome.SetForeColor(0xFFFFFF);
  for (const Text& line :
       {package->info.shortName, package->info.title, u"V" + package->info.version}) {
    welcome.SetCurrentX(welcome.ScaleWidth() / 2 - welcome.TextWidth(line) / 2);
    welcome.SetCurrentY(welcome.CurrentY() + (line == package->info.shortName ? 120 : 6));
    welcome.Print(line);
  }
  window.setPicture("Picture1", welcome);
  binder.runUntilEnded();
  return form.exitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = parseSetupArguments(argc, argv, std::cout, std::cerr);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const SetupArguments& arguments = std::get<SetupArguments>(parsed);
  if (arguments.unattended)
    // A scripted install has nobody watching the bar, so it copies without the pace.
    return runUnattended(ownProgramFile(), *arguments.folder,
                         arguments.testPace.value_or(std::chrono::milliseconds(0)));
  return runWizard(arguments.testPace.value_or(std::chrono::milliseconds(800)));
}
