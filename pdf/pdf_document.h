// PDF documents and their pages on qpdf, registered as "AcroExch.PDDoc".
#pragma once

#include <memory>

#include "vel/pdf_automation.h"

namespace vel::pdf {

struct LoadedPdf;

class PdfDocument final : public AcroPDDoc {
 public:
  ~PdfDocument() override;

  VBool Open(const Text& path) override;
  Long GetNumPages() override;
  PDPageRef AcquirePage(Long index) override;
  VBool InsertPages(Long after, const PDDocRef& source, Long start, Long count,
                    VBool bookmarks) override;
  VBool Save(Integer flags, const Text& path) override;
  VBool Close() override;

  bool isOpen() const noexcept { return loaded_ != nullptr; }

 private:
  std::shared_ptr<LoadedPdf> loaded_;
};

}  // namespace vel::pdf
