// Named selection sets and the pick-first set: selecting model-space entities by window,
// crossing, all or on screen, through the selection filters.
#include <string>
#include <unordered_set>

#include "host/automation/host_state.h"
#include "host/drawing/selection_filter.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {
namespace {

using namespace acad;

// Selection mode codes understood by Select; other codes are refused.
constexpr Long kWindow = 0, kCrossing = 1, kLast = 4, kAll = 5;

// Only the fields the filter tests are filled: the frame search asks a million entities for
// their type and block name, and turning every layer, text and style of each into UTF-16 cost
// more than the test itself.
FilterSubject subjectOf(const Entity& e, const SelectionFilter& filter) {
  FilterSubject s;
  auto wanted = [&](int code) { return filter.asksFor(code); };
  // Group code 0: the entity's stored type string, or the DXF name of its data when that string is
  // empty.
  if (wanted(0))
    s.type = fromUtf8(e.type.empty() ? std::string(dxfTypeName(e.data)) : e.type.str());
  if (wanted(8)) s.layer = fromUtf8(e.layer);
  if (wanted(6)) s.linetype = fromUtf8(e.linetype);
  // Colour and layout are filled regardless of the filter; layout is always Model because only
  // model space is searched.
  s.color = e.color.aci;
  s.layout = u"Model";
  const bool text = wanted(1), style = wanted(7), name = wanted(2);
  // Codes 1, 7, 2 and 66 need the entity data; without any of them the visit is skipped.
  if (!text && !style && !name && !wanted(66)) return s;
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_base_of_v<TextData, T> || std::is_same_v<T, MText>) {
          if (text) s.text = fromUtf8(d.text);
          if (style) s.style = fromUtf8(d.style);
        }
        if constexpr (std::is_same_v<T, AttDef> || std::is_same_v<T, Attrib>)
          if (name) s.name = fromUtf8(d.tag);
        if constexpr (std::is_same_v<T, Insert>) {
          if (name) s.name = fromUtf8(d.name);
          // Set for every insert, whether or not the name is asked for.
          s.attributesFollow = !d.attributes.empty();
        }
        if constexpr (std::is_base_of_v<Dimension, T> || std::is_same_v<T, Table>)
          if (name) s.name = fromUtf8(d.blockName);
        if constexpr (std::is_same_v<T, Tolerance>)
          if (text) s.text = fromUtf8(d.text);
        if constexpr (std::is_same_v<T, Hatch>)
          if (name) s.name = fromUtf8(d.pattern);
      },
      e.data);
  return s;
}

// The filter a user set on an on-screen selection, in the form the host's selection calls take.
SelectionFilter usersFilter(const std::vector<std::pair<Integer, Text>>& pairs) {
  std::vector<Integer> codes;
  std::vector<Variant> values;
  for (const auto& [code, value] : pairs) {
    codes.push_back(code);
    // Codes 62, 66 and 67 become integers and every other code stays text; (62, "1") becomes the
    // integer 1.
    bool number = code == 62 || code == 66 || code == 67;
    values.push_back(number ? Variant(static_cast<Integer>(std::stoi(toUtf8(value))))
                            : Variant(value));
  }
  return SelectionFilter::parse(Variant::fromIntegers(codes),
                                Variant(VariantArray(0, std::move(values))));
}

// Wraps a SelectionState shared with the document's list; several objects for the same set see the
// same items and the same deleted flag.
class SelectionSetObj : public AcadSelectionSet {
 public:
  SelectionSetObj(DocRef doc, std::shared_ptr<SelectionState> state)
      : doc_(std::move(doc)), state_(std::move(state)) {}

  Text Name() override { return check(), state_->name; }
  // Count and Item see the set after live() drops deleted entities, so indexes shift when entities
  // are deleted.
  Long Count() override { return check(), static_cast<Long>(live().size()); }
  EntityRef Item(Long index) override {
    check();
    const auto& items = live();
    if (index < 0 || static_cast<size_t>(index) >= items.size())
      fail(herr::kInvalidInput, u"选择集序号超出范围");
    return makeEntityObject(doc_, items[index]);
  }

  void Select(Long mode, const std::optional<Point3>& corner1, const std::optional<Point3>& corner2,
              const Variant& filterTypes, const Variant& filterValues) override {
    check();
    auto filter = SelectionFilter::parse(filterTypes, filterValues);
    // All adds every model-space entity in index order, subject to the filter.
    if (mode == kAll) return addMatching(all(), filter);
    if (mode == kLast) {
      const auto& m = doc_->modelIndex();
      // Last takes the final entity of the model index, and nothing when the model is empty.
      if (!m.entities.empty()) addMatching({m.entities.back()}, filter);
      return;
    }
    if (mode != kWindow && mode != kCrossing)
      fail(herr::kInvalidInput, u"不支持的选择方式：" + fromUtf8(std::to_string(mode)));
    if (!corner1 || !corner2) fail(herr::kInvalidInput, u"窗口选择需要两个角点");
    addMatching(inWindow(*corner1, *corner2, mode == kCrossing), filter);
  }

  void SelectOnScreen(const Variant& filterTypes, const Variant& filterValues) override {
    check();
    auto filter = SelectionFilter::parse(filterTypes, filterValues);
    SelectionAnswer answer = inputSource()->selectOnScreen(u"选择对象：");
    std::vector<EntityPtr> picked;
    // fail never returns, so Cancel cannot fall through into All.
    switch (answer.kind) {
      case SelectionAnswer::Kind::Cancel:
        fail(herr::kUserCancelled, u"用户取消了选择");
      case SelectionAnswer::Kind::All:
        picked = all();
        break;
      case SelectionAnswer::Kind::Window:
      case SelectionAnswer::Kind::Crossing:
        picked = inWindow(answer.corner1, answer.corner2,
                          answer.kind == SelectionAnswer::Kind::Crossing);
        break;
      case SelectionAnswer::Kind::Handles:
        for (const auto& h : answer.handles) {
          // Handles that do not parse or name no model entity are skipped silently.
          auto handle = parseHandle(toUtf8(h));
          if (EntityPtr e = handle ? findModelEntity(*doc_, *handle) : nullptr) picked.push_back(e);
        }
        break;
    }
    // The user's own filter trims what was picked first; addMatching then applies the caller's
    // filter too, so an entity must pass both.
    if (!answer.filter.empty()) {
      SelectionFilter own = usersFilter(answer.filter);
      std::erase_if(picked, [&](const EntityPtr& e) { return !own.matches(subjectOf(*e, own)); });
    }
    addMatching(picked, filter);
  }

  void AddItems(const std::vector<EntityRef>& entities) override {
    check();
    std::vector<EntityPtr> found;
    for (const auto& ref : entities) {
      EntityPtr e = entityOf(ref);
      if (!e) fail(herr::kInvalidInput, u"不是本文档的对象");
      found.push_back(e);
    }
    // An empty filter lets every found entity through; deleted and already-held ones are still
    // dropped.
    addMatching(found, SelectionFilter{});
  }
  void Clear() override {
    check();
    // Clearing leaves deletionsSeen as it is; an empty set has nothing to purge.
    state_->items.clear();
  }
  void Delete() override {
    check();
    // The pick-first set belongs to the document and cannot be deleted.
    if (state_ == doc_->pickfirst) fail(herr::kInvalidInput, u"不能删除预选集");
    // Removed from the document's list and flagged, so every object wrapping this state then fails
    // in check().
    std::erase(doc_->selectionSets, state_);
    state_->deleted = true;
    state_->items.clear();
  }

 private:
  void check() const {
    doc_->check();
    if (state_->deleted) fail(herr::kDisconnected, u"选择集已删除：" + state_->name);
  }
  // Entities deleted since they were selected drop out of the set. Only when something was
  // deleted since the last look: Item(i) asks this every time, and walking the whole set each
  // time made going through a large set quadratic.
  const std::vector<EntityPtr>& live() {
    // Compared by count alone, which works because the deleted set only grows; with 3 deletions
    // seen and 5 now, the set is swept once and later calls skip the sweep.
    if (state_->deletionsSeen != doc_->deleted.size()) {
      std::erase_if(state_->items,
                    [&](const EntityPtr& e) { return doc_->deleted.count(e.get()); });
      state_->deletionsSeen = doc_->deleted.size();
    }
    return state_->items;
  }
  const std::vector<EntityPtr>& all() { return doc_->modelIndex().entities; }
  std::vector<EntityPtr> inWindow(const Point3& a, const Point3& b, bool crossing) {
    // The box is built from both corners, so they may be given in any order.
    Box3 w;
    w.add(toVec(a));
    w.add(toVec(b));
    const ModelIndex& m = doc_->modelIndex();
    std::vector<EntityPtr> out;
    for (std::uint32_t id : m.index.query(w)) {
      // Crossing keeps everything the index returns for the box; window keeps only entities whose
      // box lies wholly inside it.
      if (crossing || w.contains(*m.index.box(id))) out.push_back(m.entities[id]);
    }
    return out;
  }
  // A set already holding what is selected: searching the list for each candidate made selecting
  // every entity of a large drawing quadratic.
  void addMatching(const std::vector<EntityPtr>& candidates, const SelectionFilter& filter) {
    // Seeded with what the set already holds, so entities already present and duplicates within
    // the candidates are each added once, keeping the set's order.
    std::unordered_set<const Entity*> held;
    held.reserve(state_->items.size());
    for (const auto& e : state_->items) held.insert(e.get());
    for (const auto& e : candidates) {
      // Deleted entities are never added, even if a stale candidate list still holds them.
      if (doc_->deleted.count(e.get())) continue;
      if (!filter.empty() && !filter.matches(subjectOf(*e, filter))) continue;
      if (held.insert(e.get()).second) state_->items.push_back(e);
    }
  }

  DocRef doc_;
  std::shared_ptr<SelectionState> state_;
};

class SelectionSetsObj : public AcadSelectionSets {
 public:
  explicit SelectionSetsObj(DocRef doc) : doc_(std::move(doc)) {}
  Long Count() override {
    doc_->check();
    return static_cast<Long>(doc_->selectionSets.size());
  }
  std::shared_ptr<AcadSelectionSet> Item(const Text& name) override {
    doc_->check();
    for (const auto& s : doc_->selectionSets)
      if (equalsIgnoreCase(s->name, name)) return makeSelectionSet(doc_, s);
    fail(herr::kKeyNotFound, u"没有这个选择集：" + name);
  }
  std::shared_ptr<AcadSelectionSet> Item(Long index) override {
    doc_->check();
    // Count() repeats the document check and gives the bound; valid indexes run from 0 to Count()
    // - 1.
    if (index < 0 || index >= Count()) fail(herr::kInvalidInput, u"选择集序号超出范围");
    return makeSelectionSet(doc_, doc_->selectionSets[index]);
  }
  std::shared_ptr<AcadSelectionSet> Add(const Text& name) override {
    doc_->check();
    // A name of spaces only is refused; names are unique ignoring case, so "A" and "a" collide.
    if (trimSpaces(name).empty()) fail(herr::kInvalidInput, u"选择集名称不能为空");
    for (const auto& s : doc_->selectionSets)
      if (equalsIgnoreCase(s->name, name)) fail(herr::kDuplicateKey, u"选择集已存在：" + name);
    auto state = std::make_shared<SelectionState>();
    state->name = name;
    doc_->selectionSets.push_back(state);
    return makeSelectionSet(doc_, state);
  }

 private:
  DocRef doc_;
};

}  // namespace

std::shared_ptr<AcadSelectionSets> makeSelectionSets(const DocRef& doc) {
  return std::make_shared<SelectionSetsObj>(doc);
}

std::shared_ptr<AcadSelectionSet> makeSelectionSet(const DocRef& doc,
                                                   std::shared_ptr<SelectionState> state) {
  // The pick-first set gets its name only when first wrapped, and only if it has none.
  if (state == doc->pickfirst && state->name.empty()) state->name = u"PICKFIRST";
  return std::make_shared<SelectionSetObj>(doc, std::move(state));
}

}  // namespace vel::host
