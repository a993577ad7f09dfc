#include "host/model/host_state.h"

#include <numbers>

#include "host/model/entity_bounds.h"
#include "platform/text.h"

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
  if (!open) fail(acad::herr::kDisconnected, u"文档“" + name + u"”已关闭");
}

const ModelIndex& DocState::modelIndex() {
  if (model.revision == revision) return model;
  ModelIndex fresh;
  fresh.revision = revision;
  std::vector<SpatialIndex::Entry> entries;
  if (BlockPtr ms = modelSpace(drawing)) {
    for (const auto& e : ms->entities) {
      auto box = entityBounds(drawing, *e, fontTextMeasurer());
      if (box) {
        entries.push_back({*box, static_cast<std::uint32_t>(fresh.entities.size())});
        fresh.extents.merge(*box);
      }
      fresh.entities.push_back(e);
      fresh.boxes.push_back(box);
    }
  }
  fresh.index = SpatialIndex(std::move(entries));
  model = std::move(fresh);
  return model;
}

EntityPtr findModelEntity(DocState& doc, Handle handle) {
  if (BlockPtr ms = modelSpace(doc.drawing)) {
    for (const auto& e : ms->entities)
      if (e->handle == handle) return e;
  }
  return nullptr;
}

}  // namespace vel::host
