#include "VelCore/upright_sheets.h"

#include <memory>

#include "VelCore/failure_policy.h"
#include "VelCore/file_operations.h"
#include "vel/pdf_automation.h"
#include "vel/platform/object_registry.h"

namespace vel::core {

namespace {

const Text kDocumentClass = u"AcroExch.PDDoc";
constexpr Integer kFullSave = 1;

}  // namespace

Integer uprightPageRotation(Long plotRotation) {
  Long quarterTurns = ((plotRotation % 4) + 4) % 4;
  return static_cast<Integer>((4 - quarterTurns) % 4 * 90);
}

void showSheetUpright(const Text& pdfFile, Long plotRotation) {
  Integer degrees = uprightPageRotation(plotRotation);
  if (degrees == 0) return;
  std::shared_ptr<pdf::AcroPDDoc> document;
  skipOnFailure([&] {
    if (!fileExists(pdfFile)) return;
    document = pdf::objectAs<pdf::AcroPDDoc>(createObject(kDocumentClass));
    if (document->Open(pdfFile) != kTrue) return;
    for (Long page = 0; page < document->GetNumPages(); ++page)
      objectOf(document->AcquirePage(page)).SetRotate(degrees);
    document->Save(kFullSave, pdfFile);
  });
  if (document) skipOnFailure([&] { document->Close(); });
}

}  // namespace vel::core
