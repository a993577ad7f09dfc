#include "pdf/pdf_document.h"

#include <fcntl.h>
#include <qpdf/ClosedFileInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "pdf/page_geometry.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/pending_file.h"
#include "vel/platform/text.h"

namespace vel::pdf {

// An open file. Objects are read from it when they are first needed, so it stays reachable
// while the document is open; a closed document's file is reopened by name for each read, which
// lets a merge hold hundreds of member files without holding a descriptor for each.
struct LoadedPdf {
  // Documents whose pages were copied in. The copies read their content from these files when
  // this document is written, so they stay loaded until this one is closed; declared first, they
  // are let go only after this document's objects.
  std::vector<std::shared_ptr<LoadedPdf>> sources;
  std::shared_ptr<ClosedFileInputSource> input;
  std::shared_ptr<QPDF> qpdf;
};

namespace {

// Acrobat's flag for a linearized save.
constexpr Integer kSaveLinearized = 4;

// Viewers take a page without a usable media box to be US Letter.
constexpr double kLetterWidth = 612;
constexpr double kLetterHeight = 792;

class PdfPage final : public AcroPDPage {
 public:
  PdfPage(std::shared_ptr<LoadedPdf> document, QPDFObjectHandle page)
      : document_(std::move(document)), page_(std::move(page)) {}

  PagePoint GetSize() override {
    BoxExtent extent{kLetterWidth, kLetterHeight};
    try {
      // The media box may be inherited from the page tree.
      QPDFObjectHandle box = QPDFPageObjectHelper(page_).getMediaBox();
      if (box.isRectangle()) {
        QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
        extent = boxExtent(r.llx, r.lly, r.urx, r.ury);
      }
    } catch (const std::exception&) {
      throw Failure(err::kPathFileAccess);
    }
    return {wholePoints(extent.width), wholePoints(extent.height)};
  }

  VBool SetRotate(Integer degrees) override {
    if (!isPageRotation(degrees)) return kFalse;
    try {
      page_.replaceKey("/Rotate", QPDFObjectHandle::newInteger(degrees));
    } catch (const std::exception&) {
      return kFalse;
    }
    return kTrue;
  }

 private:
  std::shared_ptr<LoadedPdf> document_;  // keeps the page's file loaded
  QPDFObjectHandle page_;
};

// The merged file's bytes straight to its descriptor. qpdf's own file writer passes over a failed
// final flush, so a PDF cut short by a full disk would be saved as if whole; here every write and
// the close are checked and fail naming the target.
class CheckedFileOutput final : public Pipeline {
 public:
  CheckedFileOutput(const std::filesystem::path& file, std::filesystem::path target)
      : Pipeline("merged PDF", nullptr), target_(std::move(target)) {
    fd_ = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) throw fileWriteFailure(target_, errno);
  }
  ~CheckedFileOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void write(unsigned char const* data, size_t length) override {
    while (length > 0) {
      ssize_t n = ::write(fd_, data, length);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw fileWriteFailure(target_, errno);
      }
      data += n;
      length -= static_cast<size_t>(n);
    }
  }

  void finish() override {}

  void close() {
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) throw fileWriteFailure(target_, errno);
  }

 private:
  std::filesystem::path target_;
  int fd_ = -1;
};

}  // namespace

PdfDocument::~PdfDocument() {
  Close();
}

VBool PdfDocument::Open(const Text& path) {
  Close();
  if (path.empty()) return kFalse;
  try {
    auto loaded = std::make_shared<LoadedPdf>();
    loaded->input = std::make_shared<ClosedFileInputSource>(pathFromText(path).c_str());
    loaded->input->stayOpen(true);
    loaded->qpdf = std::make_shared<QPDF>();
    loaded->qpdf->setSuppressWarnings(true);
    loaded->qpdf->processInputSource(loaded->input);
    // Reading the page tree now refuses a file whose pages cannot be found at Open, not halfway
    // through a merge.
    loaded->qpdf->getAllPages();
    loaded_ = std::move(loaded);
    return kTrue;
  } catch (const std::exception&) {
    return kFalse;
  }
}

Long PdfDocument::GetNumPages() {
  if (!loaded_) return -1;
  try {
    return static_cast<Long>(loaded_->qpdf->getAllPages().size());
  } catch (const std::exception&) {
    return -1;
  }
}

PDPageRef PdfDocument::AcquirePage(Long index) {
  if (!loaded_ || index < 0) return nullptr;
  try {
    const std::vector<QPDFObjectHandle>& pages = loaded_->qpdf->getAllPages();
    if (static_cast<std::size_t>(index) >= pages.size()) return nullptr;
    return std::make_shared<PdfPage>(loaded_, pages[static_cast<std::size_t>(index)]);
  } catch (const std::exception&) {
    return nullptr;
  }
}

VBool PdfDocument::InsertPages(Long after, const PDDocRef& source, Long start, Long count,
                               VBool /*bookmarks*/) {
  std::shared_ptr<PdfDocument> from = objectAs<PdfDocument>(source);
  if (!loaded_ || !from->loaded_) return kFalse;
  try {
    QPDF& target = *loaded_->qpdf;
    const bool self = from->loaded_ == loaded_;
    // Copies of the lists: inserting changes the target's, and may change the source's.
    std::vector<QPDFObjectHandle> incoming = from->loaded_->qpdf->getAllPages();
    const std::int64_t have = static_cast<std::int64_t>(target.getAllPages().size());
    // An empty document takes pages "after page 0" as well as before its first.
    if (after < -1 || (after >= have && !(have == 0 && after == 0))) return kFalse;
    if (start < 0 || count < 1 ||
        static_cast<std::int64_t>(start) + count > static_cast<std::int64_t>(incoming.size()))
      return kFalse;

    QPDFPageDocumentHelper pages(target);
    std::size_t position = static_cast<std::size_t>(std::min<std::int64_t>(after + 1, have));
    for (Long k = 0; k < count; ++k) {
      QPDFObjectHandle page = incoming[static_cast<std::size_t>(start + k)];
      // A document's own page is inserted as a new page object sharing its content.
      if (self) page = target.makeIndirectObject(page.shallowCopy());
      const std::vector<QPDFObjectHandle>& now = target.getAllPages();
      if (position >= now.size())
        pages.addPage(QPDFPageObjectHelper(page), false);
      else
        pages.addPageAt(QPDFPageObjectHelper(page), true, QPDFPageObjectHelper(now[position]));
      ++position;
    }
    if (!self) loaded_->sources.push_back(from->loaded_);
    return kTrue;
  } catch (const std::exception&) {
    return kFalse;
  }
}

VBool PdfDocument::Save(Integer flags, const Text& path) {
  if (!loaded_ || path.empty()) return kFalse;
  try {
    PendingFile out(pathFromText(path));
    CheckedFileOutput file(out.path(), out.target());
    {
      QPDFWriter writer(*loaded_->qpdf);
      writer.setOutputPipeline(&file);
      if (flags & kSaveLinearized) writer.setLinearization(true);
      writer.write();
    }
    file.close();
    out.commit();
    return kTrue;
  } catch (const std::exception&) {
    return kFalse;
  }
}

VBool PdfDocument::Close() {
  if (!loaded_) return kFalse;
  try {
    loaded_->input->stayOpen(false);
  } catch (const std::exception&) {
  }
  loaded_.reset();
  return kTrue;
}

}  // namespace vel::pdf
