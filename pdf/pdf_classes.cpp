#include "vel/pdf_classes.h"

#include <memory>

#include "pdf/distiller.h"
#include "pdf/pdf_document.h"
#include "pdf/viewer.h"
#include "vel/platform/object_registry.h"

namespace vel::pdf {

void registerPdfClasses() {
  registerClass(u"PdfDistiller.PdfDistiller.1", [] { return std::make_shared<Distiller>(); });
  registerClass(u"AcroExch.App", [] { return Viewer::runningOrStart(); });
  registerClass(u"AcroExch.AVDoc", [] { return std::make_shared<DocumentView>(); });
  registerClass(u"AcroExch.PDDoc", [] { return std::make_shared<PdfDocument>(); });
}

}  // namespace vel::pdf
