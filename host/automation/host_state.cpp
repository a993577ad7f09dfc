/*
 * Implements the application and document state that every automation object shares, plus small
 * text and geometry conversions. Objects call check() at the top of their members. AppState fails
 * once alive is cleared. DocState also fails when its application is gone or the document is
 * closed. DocState's model index is rebuilt lazily, once changed() has moved the revision past the
 * index's own.
 */
#include "host/automation/host_state.h"

#include <numbers>

#include "host/drawing/entity_bounds.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {

void fail(Long number, const Text& description) {
  throw Failure(number, description);
}

Text u16(const std::string& utf8) {
  return fromUtf8(utf8);
}
std::string u8(const Text& text) {
  return toUtf8(text);
}
Vec3 toVec(const Point3& p) {
  return {p[0], p[1], p[2]};
}
Point3 toPoint(const Vec3& v) {
  return {v.x, v.y, v.z};
}
double radToDeg(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

void AppState::check() const {
  if (!alive) throw Failure(err::kServerUnavailable);
}

Text AppState::caption() const {
  Text title = u"Velora CAD";
  // With no active document the caption is the bare title; otherwise the document name follows in
  // brackets.
  if (active) title += u" - [" + active->name + u"]";
  return title;
}

void AppState::refreshCaption() {
  if (window) desktopWindows()->setText(window, caption());
}

std::shared_ptr<AppState> DocState::application() const {
  return app.lock();
}

void DocState::check() const {
  auto a = app.lock();
  if (!a || !a->alive) throw Failure(err::kServerUnavailable);
  // The application is tested first, so after Quit even a closed document reports the
  // unavailable-server error.
  if (!open) fail(acad::herr::kDisconnected, u"文档“" + name + u"”已关闭");
}

const ModelIndex& DocState::modelIndex() {
  // Edits must call changed(); otherwise the revisions still match and readers get the old index.
  if (model.revision != revision) model = buildModelIndex(drawing, revision);
  return model;
}

EntityPtr findModelEntity(DocState& doc, Handle handle) {
  return doc.handles.find(doc.drawing, doc.revision, handle);
}

std::vector<Text> drawingWarnings(const std::shared_ptr<acad::AcadDocument>& document) {
  std::vector<Text> out;
  if (DocRef doc = documentState(document)) {
    // Drawing warnings come first, then plot warnings in the order found; a document object that
    // is not the host's gives an empty list.
    for (const std::string& w : doc->drawing.warnings) out.push_back(u16(w));
    for (const std::string& w : doc->plotWarnings) out.push_back(u16(w));
  }
  return out;
}

std::vector<Text> deviceOutputs(const std::shared_ptr<acad::AcadDocument>& document) {
  std::vector<Text> out;
  if (DocRef doc = documentState(document))
    for (const std::filesystem::path& p : doc->deviceFiles) out.push_back(u16(p.string()));
  return out;
}

}  // namespace vel::host
