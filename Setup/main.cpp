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
#include "Setup/form_layout.h"
#include "Setup/session.h"
#include "Setup/unattended.h"
#include "vel/platform/fltk/fltk_form.h"
#include "vel/platform/fltk/fltk_message_box.h"
#include "vel/platform/message_box.h"
#include "vel/platform/raster_picture.h"

namespace {

using namespace vel;
using namespace vel::setup;

void printUsage(std::ostream& out) {
  out << "usage: Setup                             the installation wizard (needs a display)\n"
         "       Setup --unattended --folder DIR  install into DIR/Velora without windows;\n"
         "                                        exit status 0 only after a complete install\n"
         "       Setup --help                     this text\n";
}

int usage() {
  printUsage(std::cerr);
  return 2;
}

FormControlKind formKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::kFrame:
      return FormControlKind::kFrame;
    case ControlKind::kHeaderBand:
      return FormControlKind::kBand;
    case ControlKind::kLabel:
      return FormControlKind::kLabel;
    case ControlKind::kButton:
      return FormControlKind::kButton;
    case ControlKind::kOption:
      return FormControlKind::kOption;
    case ControlKind::kTextBox:
      return FormControlKind::kTextBox;
    case ControlKind::kLicenceBox:
      return FormControlKind::kLicenceBox;
    case ControlKind::kPicture:
      return FormControlKind::kPicture;
  }
  return FormControlKind::kLabel;
}

std::vector<FormControl> formControls() {
  std::vector<FormControl> controls;
  for (const ControlLayout& c : form1Layout())
    controls.push_back({std::string(c.name), formKind(c.kind), std::string(c.parent),
                        twipsToPixels(c.left), twipsToPixels(c.top), twipsToPixels(c.width),
                        twipsToPixels(c.height), c.font.points, c.font.bold});
  return controls;
}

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

  FltkForm window(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips),
                  formControls(), u"宋体");
  WizardPort port(window, package->info);
  Form1 form(package->info, *package->source, defaultInstallFolder(), port, pace);
  bool pictureDrawn = false;
  auto render = [&] {
    window.setCaption(form.caption());
    for (const ControlLayout& c : form1Layout()) {
      const ControlState& s = form.control(c.name);
      window.setControl(std::string(c.name), s.visible, s.enabled, s.selected, s.text);
    }
    if (pictureDrawn) window.setPicture("Picture2", port.picture());
  };
  form.onChange([&] {
    pictureDrawn = pictureDrawn || form.pageIndex() >= 3;
    render();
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
  window.onClick([&](const std::string& name) {
    if (name == "NextCmd")
      form.clickNext();
    else if (name == "BackCmd")
      form.clickBack();
    else if (name == "Command3")
      form.clickCommand3();
    else if (name == "Command4")
      form.clickCommand4();
    else if (name == "Option1")
      form.clickOption1();
    else if (name == "Option2")
      form.clickOption2();
    render();
  });
  window.onTextChanged([&](const std::string& name, const Text& text) {
    if (name == "TxtSoftPath") form.setFolderText(text);
  });
  // The close box asks as the cancel button does; during the copy a confirmed close rolls back.
  window.onClose([&] { form.clickCommand3(); });
  window.show();
  window.runUntil([&] { return form.ended(); });
  window.hide();
  return form.exitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  bool unattended = false;
  std::optional<std::string> folder;
  // Tests shorten the copy's pace; the shipped wizard keeps 800 ms per file.
  std::optional<std::chrono::milliseconds> testPace;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      printUsage(std::cout);
      return 0;
    } else if (arg == "--unattended") {
      unattended = true;
    } else if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (arg == "--test-pace-ms" && i + 1 < argc) {
      testPace = std::chrono::milliseconds(std::stol(argv[++i]));
    } else {
      return usage();
    }
  }
  if (unattended) {
    if (!folder) return usage();
    // A scripted install has nobody watching the bar, so it copies without the pace.
    return runUnattended(ownProgramFile(), *folder,
                         testPace.value_or(std::chrono::milliseconds(0)));
  }
  if (folder) return usage();
  return runWizard(testPace.value_or(std::chrono::milliseconds(800)));
}
