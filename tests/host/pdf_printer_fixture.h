// A drawing plotted to a PDF printer device of the test's own: the host with a devices folder
// holding only that printer, whose output folder and dialog time are in the test's scratch
// folder and short enough to wait for.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "host/plot/plot_devices.h"
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/save_dialog.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {

class PdfPrinterPlot : public ::testing::Test {
 protected:
  static constexpr char16_t kDevice[] = u"Test PDF printer";

  void SetUp() override {
    namespace fs = std::filesystem;
    setDesktopWindows(makeInMemoryDesktop());
    registerAutomationClass();
    app = acad::as<acad::AcadApplication>(createObject(u"AutoCAD.Application"));
    fs::create_directories(scratch / "plotters");
    std::ofstream(scratch / "plotters/printer.device")
        << "name = Test PDF printer\ndriver = pdf-printer\noutput_folder = "
        << outputFolder().string() << "\nsave_dialog_timeout = " << timeoutSeconds()
        << "\n[paper]\ncanonical = A4\nsize = 210 x 297\n";
    setPlotDeviceCatalogue(makeConfiguredDevices(scratch / "plotters"));

    fs::path dxf = scratch / "plan.dxf";
    std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n10\n20\n10\n11\n90\n21\n"
                          "40\n0\nENDSEC\n0\nEOF\n";
    doc = app->Documents()->Open(fromUtf8(dxf.string()));
    auto layout = doc->ActiveLayout();
    layout->SetConfigName(kDevice);
    layout->SetCanonicalMediaName(u"A4");
    layout->SetWindowToPlot({0, 0}, {100, 50});
    layout->SetPlotType(4);
  }

  void TearDown() override {
    setSaveDialog(nullptr);
    setPlotDeviceCatalogue(nullptr);
    try {
      if (app) app->Quit();
    } catch (const Failure&) {
    }
  }

  virtual double timeoutSeconds() const { return 1.5; }
  std::filesystem::path outputFolder() const { return scratch / "out"; }
  VBool plotToDevice() { return doc->Plot()->PlotToDevice(kDevice); }

  testing::ScratchFolder scratch{"velprinter"};
  std::shared_ptr<acad::AcadApplication> app;
  std::shared_ptr<acad::AcadDocument> doc;
};

}  // namespace vel::host
