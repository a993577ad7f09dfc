// What every command of the main program starts from: the host carried in this process,
// reachable through the kernel, with message boxes and prompts on the terminal.
#pragma once

#include <string>

#include "vel/velcore.h"

namespace vel::app {

struct Session {
  core::AppRef app;
  core::DocRef doc;
  std::string caption;
};

// Registers the host's automation class and the PDF classes (without the plot-file-to-PDF
// converter when VELORA_NO_PDF_CONVERTER is set and not empty), sets terminal message boxes and,
// when stdin is a terminal, terminal prompts (a script file given by VELORA_INPUT wins). Then
// attaches through the kernel. Returns false, with the kernel's message already shown, when no host
// can be had.
bool openSession(Session& session);

}  // namespace vel::app
