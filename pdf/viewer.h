// The PDF viewer ("AcroExch.App") and its document views ("AcroExch.AVDoc"). The viewer has no
// window; it keeps the views that are open so that quitting it releases every document they hold.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "pdf/pdf_document.h"
#include "vel/pdf_automation.h"

namespace vel::pdf {

class DocumentView;

class Viewer final : public AcroApp {
 public:
  // The running viewer, started when none runs; creating "AcroExch.App" gives this.
  static std::shared_ptr<Viewer> runningOrStart();

  VBool Hide() override { return kTrue; }
  VBool exit() override;
  Long GetNumAVDocs() override;

  void attach(const std::shared_ptr<DocumentView>& view);
  void detach(const DocumentView* view);

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<DocumentView>> views_;
};

class DocumentView final : public AcroAVDoc, public std::enable_shared_from_this<DocumentView> {
 public:
  ~DocumentView() override;

  VBool Open(const Text& path, const Text& title) override;
  PDDocRef GetPDDoc() override;
  Text GetTitle() override { return title_; }
  VBool Close(VBool noSave) override;

 private:
  std::shared_ptr<PdfDocument> document_;
  std::shared_ptr<Viewer> viewer_;  // the viewer the view is open in
  Text title_;
};

}  // namespace vel::pdf
