// Prompts, picks and coordinate translation, answered by the process's input source.
#include <algorithm>
#include <cmath>
#include <limits>

#include "host/automation/host_state.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {
namespace {

using namespace acad;

[[noreturn]] void cancelled() {
  fail(herr::kUserCancelled, u"用户取消了输入");
}

double distanceToBox(const Vec3& p, const Box3& b) {
  double dx = std::max({b.min.x - p.x, 0.0, p.x - b.max.x});
  double dy = std::max({b.min.y - p.y, 0.0, p.y - b.max.y});
  return std::hypot(dx, dy);
}

class UtilityObj : public AcadUtility {
 public:
  explicit UtilityObj(DocRef doc) : doc_(std::move(doc)) {}

  Point3 GetPoint(const std::optional<Point3>&, const Text& prompt) override {
    doc_->check();
    auto p = inputSource()->getPoint(prompt);
    if (!p) cancelled();
    return *p;
  }

  // A whole number outside 16 bits is refused with the type mismatch and asked for again, as
  // the host's command line does with a number it cannot hold. When the answers end after a
  // refusal, the refusal is the request's failure: the caller then knows it got no number,
  // rather than a cancel it may read as "take the default".
  Integer GetInteger(const Text& prompt) override {
    doc_->check();
    bool refused = false;
    while (true) {
      std::shared_ptr<InputSource> input = inputSource();
      auto n = input->getInteger(prompt);
      if (!n) {
        if (refused) throw Failure(err::kTypeMismatch);
        cancelled();
      }
      if (*n >= std::numeric_limits<Integer>::min() && *n <= std::numeric_limits<Integer>::max())
        return static_cast<Integer>(*n);
      refused = true;
      input->showMessage(prompt + errorDescription(err::kTypeMismatch) +
                         u"（需要 -32768 到 32767 之间的整数）");
    }
  }

  // A pick by point takes the entity whose box lies nearest to the point (inside counts as 0,
  // the smaller box wins a tie), within a pick box of 1% of the drawing's extents.
  void GetEntity(EntityRef& entity, Point3& pickedPoint, const Text& prompt) override {
    doc_->check();
    PickAnswer answer = inputSource()->pickEntity(prompt);
    if (answer.kind == PickAnswer::Kind::Cancel) cancelled();
    const ModelIndex& m = doc_->modelIndex();
    if (answer.kind == PickAnswer::Kind::Handle) {
      auto handle = parseHandle(toUtf8(answer.handle));
      EntityPtr e = handle ? findModelEntity(*doc_, *handle) : nullptr;
      if (!e || doc_->deleted.count(e.get()))
        fail(herr::kInvalidInput, u"没有句柄为 " + answer.handle + u" 的对象");
      entity = makeEntityObject(doc_, e);
      for (size_t i = 0; i < m.entities.size(); ++i) {
        if (m.entities[i] == e && m.index.box(i)) {
          const Box3& b = *m.index.box(i);
          pickedPoint = {(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, b.min.z};
        }
      }
      return;
    }
    Vec3 p = toVec(answer.point);
    double tolerance = 0;
    if (m.extents.valid())
      tolerance =
          0.01 * std::hypot(m.extents.max.x - m.extents.min.x, m.extents.max.y - m.extents.min.y);
    Box3 around;
    around.add({p.x - tolerance, p.y - tolerance, 0});
    around.add({p.x + tolerance, p.y + tolerance, 0});
    std::optional<std::uint32_t> best;
    double bestDistance = 0, bestArea = 0;
    for (std::uint32_t id : m.index.query(around)) {
      const Box3& b = *m.index.box(id);
      double d = distanceToBox(p, b), area = (b.max.x - b.min.x) * (b.max.y - b.min.y);
      if (d > tolerance) continue;
      if (!best || d < bestDistance || (d == bestDistance && area < bestArea)) {
        best = id;
        bestDistance = d;
        bestArea = area;
      }
    }
    if (!best) fail(herr::kInvalidInput, u"该点附近没有对象");
    entity = makeEntityObject(doc_, m.entities[*best]);
    pickedPoint = answer.point;
  }

  // Model space in plan view without a user coordinate system: world, user, display and
  // paper-space display coordinates coincide, so a valid translation returns the point unchanged.
  Point3 TranslateCoordinates(const Point3& point, Integer from, Integer to, VBool) override {
    doc_->check();
    if (from < 0 || from > 3 || to < 0 || to > 3) fail(herr::kInvalidInput, u"坐标系代码无效");
    return point;
  }

  // There is no command line to show it on; prompts that need an answer go to the input source.
  void Prompt(const Text&) override { doc_->check(); }

 private:
  DocRef doc_;
};

}  // namespace

std::shared_ptr<AcadUtility> makeUtility(const DocRef& doc) {
  return std::make_shared<UtilityObj>(doc);
}

}  // namespace vel::host
