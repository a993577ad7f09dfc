#include "VelCore/upright_sheets.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "VelCore/failure_policy.h"
#include "VelCore/file_operations.h"
#include "vel/pdf_automation.h"
#include "vel/platform/object_registry.h"

namespace vel::core {

namespace {

const Text kDocumentClass = u"AcroExch.PDDoc";
constexpr Integer kFullSave = 1;

}  // namespace

Integer uprightPageRotation(Long plotRotation, double frameRotation) {
  Long plotTurns = ((plotRotation % 4) + 4) % 4;
  double frameTurns = std::round(frameRotation / (std::numbers::pi / 2));
  Long turns = std::isfinite(frameTurns) ? static_cast<Long>(std::fmod(frameTurns, 4.0)) : 0;
  // Clockwise quarter turns: the plot's undone, and the frame's counter-clockwise ones undone.
  return static_cast<Integer>((((4 - plotTurns + turns) % 4) + 4) % 4 * 90);
}

void showSheetUpright(const Text& pdfFile, Long plotRotation, double frameRotation) {
  Integer degrees = uprightPageRotation(plotRotation, frameRotation);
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
