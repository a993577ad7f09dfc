// The plot-file converter registered as "PdfDistiller.PdfDistiller.1".
#pragma once

#include "vel/pdf_automation.h"

namespace vel::pdf {

class Distiller final : public PdfDistiller {
 public:
  Integer FileToPDF(const Text& plotFile, const Text& pdfFile, const Text& jobOptions) override;
};

}  // namespace vel::pdf
