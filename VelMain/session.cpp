#include "VelMain/session.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "vel/pdf_classes.h"
#include "vel/platform/message_box.h"
#include "vel/velhost.h"

namespace vel::app {

bool openSession(Session& session) {
  host::registerAutomationClass();
  pdf::registerPdfClasses();
  setMessageBoxBackend(std::make_shared<TerminalMessageBox>());
  if (const char* script = std::getenv("VELORA_INPUT"); script && *script) {
    host::setInputSource(host::makeScriptInputFromFile(script));
  } else if (isatty(STDIN_FILENO)) {
    host::setInputSource(host::makeTerminalInput(std::cin, std::cerr));
  }
  return GetAcadApp(session.app, session.doc, session.caption) != kFalse;
}

}  // namespace vel::app
