#include "VelMain/session.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "vel/pdf_classes.h"
#include "vel/platform/message_box.h"
#include "vel/platform/object_registry.h"
#include "vel/velhost.h"

namespace vel::app {

bool openSession(Session& session) {
  host::registerAutomationClass();
  pdf::registerPdfClasses();
  // A machine without the converter plots PDFs through the PDF printer and VelSaver; this lets
  // that route be taken (and tried out) where the converter is installed.
  if (const char* off = std::getenv("VELORA_NO_PDF_CONVERTER"); off && *off)
    unregisterClass(u"PdfDistiller.PdfDistiller.1");
  setMessageBoxBackend(std::make_shared<TerminalMessageBox>());
  if (const char* script = std::getenv("VELORA_INPUT"); script && *script) {
    host::setInputSource(host::makeScriptInputFromFile(script));
  } else if (isatty(STDIN_FILENO)) {
    host::setInputSource(host::makeTerminalInput(std::cin, std::cerr));
  }
  return GetAcadApp(session.app, session.doc, session.caption) != kFalse;
}

}  // namespace vel::app
