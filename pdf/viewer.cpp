#include "pdf/viewer.h"

#include <algorithm>

#include "vel/platform/object_registry.h"

namespace vel::pdf {
namespace {

const Text kViewerClass = u"AcroExch.App";

}  // namespace

std::shared_ptr<Viewer> Viewer::runningOrStart() {
  try {
    if (auto running = std::dynamic_pointer_cast<Viewer>(getObject(kViewerClass))) return running;
  } catch (const Failure&) {
  }
  auto viewer = std::make_shared<Viewer>();
  announceRunning(kViewerClass, viewer);
  return viewer;
}

VBool Viewer::exit() {
  std::vector<std::shared_ptr<DocumentView>> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& weak : views_)
      if (auto view = weak.lock()) open.push_back(view);
  }
  for (const auto& view : open) view->Close(kTrue);
  {
    std::lock_guard lock(mutex_);
    views_.clear();
  }
  // Only this viewer's own announcement: a viewer started since then keeps running.
  try {
    if (getObject(kViewerClass).get() == this) withdrawRunning(kViewerClass);
  } catch (const Failure&) {
  }
  return kTrue;
}

Long Viewer::GetNumAVDocs() {
  std::lock_guard lock(mutex_);
  return static_cast<Long>(
      std::count_if(views_.begin(), views_.end(), [](const auto& w) { return !w.expired(); }));
}

void Viewer::attach(const std::shared_ptr<DocumentView>& view) {
  std::lock_guard lock(mutex_);
  views_.push_back(view);
}

void Viewer::detach(const DocumentView* view) {
  std::lock_guard lock(mutex_);
  std::erase_if(views_, [view](const auto& w) {
    auto v = w.lock();
    return !v || v.get() == view;
  });
}

DocumentView::~DocumentView() {
  if (viewer_) viewer_->detach(this);
  if (document_) document_->Close();
}

VBool DocumentView::Open(const Text& path, const Text& title) {
  Close(kTrue);
  auto document = std::make_shared<PdfDocument>();
  if (document->Open(path) != kTrue) return kFalse;
  document_ = std::move(document);
  title_ = title;
  viewer_ = Viewer::runningOrStart();
  viewer_->attach(shared_from_this());
  return kTrue;
}

PDDocRef DocumentView::GetPDDoc() {
  if (!document_) throw Failure(err::kObjectNotSet);
  return document_;
}

VBool DocumentView::Close(VBool /*noSave*/) {
  if (!document_) return kFalse;
  document_->Close();
  document_.reset();
  title_.clear();
  if (viewer_) viewer_->detach(this);
  viewer_.reset();
  return kTrue;
}

}  // namespace vel::pdf
