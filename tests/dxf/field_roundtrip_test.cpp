// Edits every kind of entity the host interprets through the host's objects, saves, and reads the
// drawing back: the edited value is there, and every other tag (the ones the host does not
// interpret included) comes back byte for byte, in its place. The drawing (all_fields.dxf, written
// by make_all_fields.py) sets every interpreted field to a value other than its default.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "fixtures.h"
#include "host/dxf/dxf_reader.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {
// Failures show tags as code and value.
void PrintTo(const DxfTag& t, std::ostream* os) {
  *os << "(" << t.code << ", \"" << t.value << "\")";
}
}  // namespace vel::host

namespace vel::dxf {
namespace {

using namespace vel::host;
using namespace vel::acad;
using test::fixturePath;

using Codes = std::set<int>;

// Which entity of all_fields.dxf: the nth of a type in model space, the first reference's
// attribute, or the attribute definition in block FRAME.
struct Target {
  const char* type;
  int nth = 0;
  Codes moved;         // what Move by (10, -5, 0) changes, in the entity and its followers
  Codes scaled;        // what ScaleEntity about (3, 4, 0) by 2 changes
  bool scales = true;  // false: ScaleEntity refuses the kind and changes nothing
};

const Target kTargets[] = {
    {"LINE", 0, {10, 20, 11, 21}, {10, 20, 30, 11, 21, 31}},
    {"CIRCLE", 0, {10, 20}, {10, 20, 30, 40}},
    {"ARC", 0, {10, 20}, {10, 20, 30, 40}},
    {"ELLIPSE", 0, {10, 20}, {10, 20, 11, 21}},
    {"LWPOLYLINE", 0, {10, 20}, {10, 20, 38, 43}},
    // The vertices carry the points and widths.
    {"POLYLINE", 0, {10, 20}, {10, 20, 40, 41}},
    {"SPLINE", 0, {10, 20, 11, 21}, {10, 20, 30, 11, 21, 31}},
    {"TEXT", 0, {10, 20, 11, 21}, {10, 20, 30, 11, 21, 31, 40}},
    {"MTEXT", 0, {10, 20}, {10, 20, 40, 41}},
    // The attributes go along.
    {"INSERT", 0, {10, 20, 11, 21}, {10, 20, 30, 11, 21, 31, 40, 41, 42, 43}},
    {"INSERT", 1, {10, 20}, {10, 20, 41, 42, 43, 44, 45}},
    {"ATTRIB", 0, {10, 20, 11, 21}, {10, 20, 30, 11, 21, 31, 40}},
    {"ATTDEF", 0, {10, 20, 11, 21}, {10, 20, 11, 21, 40}},
    {"SOLID", 0, {10, 20, 11, 21, 12, 22, 13, 23}, {10, 20, 11, 21, 12, 22, 13, 23}},
    {"TRACE", 0, {10, 20, 11, 21, 12, 22, 13, 23}, {10, 20, 11, 21, 12, 22, 13, 23}},
    // Boundary paths and the pattern's base points (43/44); the elevation (30), lengths, the
    // pattern scale (41) and the pattern lines' offsets (45/46) change with a scale.
    {"HATCH", 0, {10, 20, 11, 21, 43, 44}, {10, 20, 11, 21, 30, 40, 41, 43, 44, 45, 46}},
    {"POINT", 0, {10, 20}, {10, 20, 30}},
    {"DIMENSION", 0, {10, 20, 11, 21}, {10, 20, 11, 21}},
    // The boundary is in pixels: the insertion and the pixel vectors carry an edit.
    {"WIPEOUT", 0, {10, 20}, {10, 20, 30, 11, 21, 31, 12, 22, 32}},
    // Vertices move; the scale and the offsets along the miters (41) grow with a scale.
    {"MLINE", 0, {10, 20, 11, 21}, {10, 20, 30, 11, 21, 31, 40, 41, 42}},
    {"XLINE", 0, {10, 20}, {10, 20, 30}},
    {"RAY", 0, {10, 20}, {10, 20, 30}},
    {"3DFACE",
     0,
     {10, 20, 11, 21, 12, 22, 13, 23},
     {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33}},
    // A polyface mesh and a polygon mesh: their points move, the face records stay.
    {"POLYLINE", 1, {10, 20}, {10, 20, 30}},
    {"POLYLINE", 2, {10, 20}, {10, 20, 30}},
    // Offsets (212, 213) are vectors: they scale but do not move.
    {"LEADER", 0, {10, 20}, {10, 20, 40, 41, 212, 222, 213, 223}},
    // The context data's points, lengths and block matrix (47), and the entity's copies.
    {"MULTILEADER",
     0,
     {10, 20, 12, 22, 110, 120},
     {10, 20, 12, 22, 110, 120, 40, 41, 42, 45, 140, 145}},
    // The block content's scale is kept twice, in the context (16) and the entity (10/20/30).
    {"MULTILEADER",
     1,
     {10, 20, 15, 25, 110, 120, 47},
     {10, 20, 30, 15, 25, 16, 26, 36, 47, 110, 120, 40, 41, 42, 45, 140, 145}},
    {"ACAD_TABLE", 0, {10, 20}, {10, 20}},
    // A frame's size is its dimension style's: it moves but does not scale.
    {"TOLERANCE", 0, {10, 20}, {}, false},
    {"ARC_DIMENSION",
     0,
     {10, 20, 11, 21, 13, 23, 14, 24, 15, 25, 16, 26, 17, 27},
     {10, 20, 11, 21, 13, 23, 14, 24, 15, 25, 16, 26, 17, 27}},
};

const Point3 kFrom{0, 0, 0}, kTo{10, -5, 0};
const Point3 kBase{3, 4, 0};
constexpr double kFactor = 2;

Tags without(const Tags& tags, const Codes& codes) {
  Tags out;
  for (const auto& t : tags)
    if (!codes.count(t.code)) out.push_back(t);
  return out;
}

// The entity's own tags and its followers' (vertices, attributes, SEQEND), in file order.
std::vector<Tags> tagsOf(const Entity& e) {
  std::vector<Tags> out{e.preserved.tags()};
  if (const auto* p = std::get_if<Polyline>(&e.data)) {
    for (const auto& v : p->vertices) out.push_back(v.preserved.tags());
    out.push_back(p->seqEnd.preserved.tags());
  }
  if (const auto* i = std::get_if<Insert>(&e.data)) {
    for (const auto& a : i->attributes) out.push_back(a->preserved.tags());
    out.push_back(i->seqEnd.preserved.tags());
  }
  return out;
}

// The target in a drawing read by our reader.
EntityPtr find(const Drawing& d, const Target& t) {
  if (std::string_view(t.type) == "ATTRIB")
    return std::get<Insert>(find(d, Target{"INSERT", 0, {}, {}})->data).attributes.at(0);
  BlockPtr block = std::string_view(t.type) == "ATTDEF" ? findBlock(d, "FRAME") : modelSpace(d);
  int seen = 0;
  for (const auto& e : block->entities)
    if (e->type == t.type && seen++ == t.nth) return e;
  return nullptr;
}

// The host object of the entity with `handle` in `block`, or among a reference's attributes.
EntityRef objectOf(AcadBlock& block, const Text& handle) {
  for (Long i = 0; i < block.Count(); ++i) {
    EntityRef e = block.Item(i);
    if (e->Handle() == handle) return e;
    if (auto ref = std::dynamic_pointer_cast<AcadBlockReference>(e))
      for (const auto& a : ref->GetAttributes())
        if (a->Handle() == handle) return a;
  }
  return nullptr;
}

struct Box {
  Point3 lo, hi;
};

void expectNear(const Point3& a, const Point3& b, const char* what) {
  for (int k = 0; k < 3; ++k) {
    // An infinite line's box reaches as far as it ever does, whatever the edit.
    if (std::abs(a[k]) >= 1e19) continue;
    EXPECT_NEAR(a[k], b[k], 1e-6 * (1 + std::abs(b[k]))) << what << k;
  }
}

// One edit through the host's objects: what it does, the tags it changes (Move and Scale take
// theirs from the target), and how the saved drawing shows it.
struct Edit {
  const char* name;
  std::function<void(AcadEntity&)> apply;
  std::function<Codes(const Target&)> changes;
  // Given the object's box before the edit and the same object opened from the saved file.
  std::function<void(const Box& before, AcadEntity& saved)> check;
  // Given the entity as read before the edit and after saving, for what a box does not show.
  std::function<void(const Entity& before, const Entity& after)> checkData = nullptr;
};

Box boxOf(AcadEntity& e) {
  Box b;
  e.GetBoundingBox(b.lo, b.hi);
  return b;
}
Point3 moved(const Point3& p) {
  return {p[0] + kTo[0] - kFrom[0], p[1] + kTo[1] - kFrom[1], p[2] + kTo[2] - kFrom[2]};
}
Point3 scaled(const Point3& p) {
  Point3 q;
  for (int k = 0; k < 3; ++k) q[k] = kBase[k] + kFactor * (p[k] - kBase[k]);
  return q;
}

std::function<Codes(const Target&)> just(Codes codes) {
  return [codes](const Target&) { return codes; };
}

AcadText& text(AcadEntity& e) {
  return dynamic_cast<AcadText&>(e);
}
// TEXT keeps its vertical justification in 73, attributes in 74.
Codes valignOf(const Target& t) {
  return {72, std::string_view(t.type) == "TEXT" ? 73 : 74};
}

const Text kNewText = u"改过的 text №2";

const Edit kEveryKind[] = {
    {"Layer", [](AcadEntity& e) { e.SetLayer(u"EDITED"); }, just(Codes{8}),
     [](const Box&, AcadEntity& e) { EXPECT_EQ(e.Layer(), u"EDITED"); }},
    {"Move", [](AcadEntity& e) { e.Move(kFrom, kTo); }, [](const Target& t) { return t.moved; },
     [](const Box& before, AcadEntity& e) {
       Box after = boxOf(e);
       expectNear(after.lo, moved(before.lo), "lo");
       expectNear(after.hi, moved(before.hi), "hi");
     },
     // A hatch's pattern goes along with its boundary.
     [](const Entity& before, const Entity& after) {
       if (const auto* h = std::get_if<Hatch>(&before.data)) {
         const auto& lines = std::get<Hatch>(after.data).patternLines;
         ASSERT_EQ(lines.size(), h->patternLines.size());
         ASSERT_FALSE(lines.empty());
         for (std::size_t k = 0; k < lines.size(); ++k) {
           const Vec3& b = h->patternLines[k].base;
           expectNear({lines[k].base.x, lines[k].base.y, 0}, moved({b.x, b.y, 0}), "base");
           EXPECT_EQ(lines[k].offset, h->patternLines[k].offset);
         }
       }
     }},
    {"Scale", [](AcadEntity& e) { e.ScaleEntity(kBase, kFactor); },
     [](const Target& t) { return t.scaled; },
     [](const Box& before, AcadEntity& e) {
       Box after = boxOf(e);
       expectNear(after.lo, scaled(before.lo), "lo");
       expectNear(after.hi, scaled(before.hi), "hi");
     },
     // Boxes are flat: elevations and constant widths are checked on the data.
     [](const Entity& before, const Entity& after) {
       if (const auto* h = std::get_if<Hatch>(&before.data)) {
         const auto& g = std::get<Hatch>(after.data);
         EXPECT_EQ(g.elevation, kFactor * h->elevation);
         EXPECT_EQ(g.patternScale, kFactor * h->patternScale);
         ASSERT_EQ(g.patternLines.size(), h->patternLines.size());
         ASSERT_FALSE(g.patternLines.empty());
         for (std::size_t k = 0; k < g.patternLines.size(); ++k) {
           const HatchPatternLine &was = h->patternLines[k], &is = g.patternLines[k];
           expectNear({is.base.x, is.base.y, 0}, scaled({was.base.x, was.base.y, 0}), "base");
           expectNear({is.offset.x, is.offset.y, 0},
                      {kFactor * was.offset.x, kFactor * was.offset.y, 0}, "offset");
           ASSERT_EQ(is.dashes.size(), was.dashes.size());
           for (std::size_t j = 0; j < is.dashes.size(); ++j)
             EXPECT_DOUBLE_EQ(is.dashes[j], kFactor * was.dashes[j]);
         }
       }
       if (const auto* p = std::get_if<LwPolyline>(&before.data)) {
         const auto& q = std::get<LwPolyline>(after.data);
         EXPECT_EQ(q.elevation, kFactor * p->elevation);
         EXPECT_EQ(q.constantWidth, kFactor * p->constantWidth.value());
       }
     }},
};

// What the host lets a user change in single-line texts and attributes.
const Edit kTextEdits[] = {
    {"TextString", [](AcadEntity& e) { text(e).SetTextString(kNewText); }, just(Codes{1}),
     [](const Box&, AcadEntity& e) { EXPECT_EQ(text(e).TextString(), kNewText); }},
    {"InsertionPoint",
     [](AcadEntity& e) {
       text(e).SetInsertionPoint({1.5, -2, 3});
     },
     just(Codes{10, 20, 30}),
     [](const Box&, AcadEntity& e) {
       EXPECT_EQ(text(e).InsertionPoint(), (Point3{1.5, -2, 3}));
     }},
    {"Height", [](AcadEntity& e) { text(e).SetHeight(4.25); }, just(Codes{40}),
     [](const Box&, AcadEntity& e) { EXPECT_EQ(text(e).Height(), 4.25); }},
    {"ScaleFactor", [](AcadEntity& e) { text(e).SetScaleFactor(0.65); }, just(Codes{41}),
     [](const Box&, AcadEntity& e) { EXPECT_EQ(text(e).ScaleFactor(), 0.65); }},
    {"Alignment", [](AcadEntity& e) { text(e).SetAlignment(14); }, valignOf,
     [](const Box&, AcadEntity& e) { EXPECT_EQ(text(e).Alignment(), 14); }},
    {"AlignmentPoint",
     [](AcadEntity& e) {
       text(e).SetTextAlignmentPoint({7, 8, 9});
     },
     just(Codes{11, 21, 31}),
     [](const Box&, AcadEntity& e) {
       EXPECT_EQ(text(e).TextAlignmentPoint(), (Point3{7, 8, 9}));
     }},
    {"Rotation", [](AcadEntity& e) { text(e).SetRotation(0.5); }, just(Codes{50}),
     [](const Box&, AcadEntity& e) { EXPECT_NEAR(text(e).Rotation(), 0.5, 1e-12); }},
};

const Edit kAttributeTag{
    "TagString",
    [](AcadEntity& e) { dynamic_cast<AcadAttributeReference&>(e).SetTagString(u"NUM"); },
    just(Codes{2}),
    [](const Box&, AcadEntity& e) {
      EXPECT_EQ(dynamic_cast<AcadAttributeReference&>(e).TagString(), u"NUM");
    }};

// Long enough for two 250-byte chunks in group 3 where the drawing had one.
const Text kLongMText = [] {
  Text t = u"{\\fSimSun;新的}\\P";
  for (int i = 0; i < 30; ++i) t += u"changed paragraph ";
  return t;
}();
const Edit kMTextString{
    "TextString", [](AcadEntity& e) { dynamic_cast<AcadMText&>(e).SetTextString(kLongMText); },
    just(Codes{1, 3}),
    [](const Box&, AcadEntity& e) {
      EXPECT_EQ(dynamic_cast<AcadMText&>(e).TextString(), kLongMText);
    }};

struct Case {
  Target target;
  Edit edit;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.target.type << " #" << c.target.nth << " " << c.edit.name;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const Target& t : kTargets) {
    for (const Edit& e : kEveryKind)
      if (t.scales || std::string_view(e.name) != "Scale") out.push_back({t, e});
    std::string_view type = t.type;
    if (type == "TEXT" || type == "ATTRIB")
      for (const Edit& e : kTextEdits) out.push_back({t, e});
    if (type == "ATTRIB") out.push_back({t, kAttributeTag});
    if (type == "MTEXT") out.push_back({t, kMTextString});
  }
  return out;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const Target& t = info.param.target;
  return std::string(t.type) + (t.nth ? std::to_string(t.nth) : "") + "_" + info.param.edit.name;
}

class FieldRoundTrip : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    setDesktopWindows(makeInMemoryDesktop());
    registerAutomationClass();
    app = as<AcadApplication>(createObject(u"AutoCAD.Application"));
    // Parameterised names hold a '/': one folder per case, not one shared parent.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    folder = std::filesystem::temp_directory_path() /
             ("field-roundtrip-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    try {
      app->Quit();
    } catch (const Failure&) {
    }
    std::filesystem::remove_all(folder);
  }

  // The target's host object in a document, found by its handle.
  EntityRef objectIn(AcadDocument& doc, const Target& t, const Text& handle) {
    auto block =
        std::string_view(t.type) == "ATTDEF" ? doc.Blocks()->Item(u"FRAME") : doc.ModelSpace();
    return objectOf(*block, handle);
  }

  std::shared_ptr<AcadApplication> app;
  std::filesystem::path folder;
};

TEST_P(FieldRoundTrip, ChangesTheEditedValueAndKeepsEveryOtherTag) {
  const auto& [target, edit] = GetParam();
  const std::string source = fixturePath("all_fields.dxf");
  const std::string saved = (folder / "saved.dxf").string();
  Drawing original = readDxfFile(source);
  EntityPtr before = find(original, target);
  ASSERT_TRUE(before) << target.type;
  const Text handle = fromUtf8(formatHandle(before->handle));

  auto doc = app->Documents()->Open(fromUtf8(source));
  EntityRef object = objectIn(*doc, target, handle);
  ASSERT_TRUE(object);
  Box box = boxOf(*object);
  edit.apply(*object);
  doc->SaveAs(fromUtf8(saved));
  doc->Close(kFalse);

  Drawing back = readDxfFile(saved);
  EntityPtr after = find(back, target);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->handle, before->handle);
  Codes changed = edit.changes(target);
  std::vector<Tags> was = tagsOf(*before), is = tagsOf(*after);
  ASSERT_EQ(is.size(), was.size());
  for (std::size_t k = 0; k < was.size(); ++k)
    EXPECT_EQ(without(is[k], changed), without(was[k], changed)) << "record " << k;

  // Nothing else in model space changed (a reference's own tags stay when its attribute is
  // edited).
  BlockPtr msBefore = modelSpace(original), msAfter = modelSpace(back);
  ASSERT_EQ(msAfter->entities.size(), msBefore->entities.size());
  for (std::size_t k = 0; k < msBefore->entities.size(); ++k) {
    if (msBefore->entities[k] == before) continue;
    EXPECT_EQ(msAfter->entities[k]->preserved, msBefore->entities[k]->preserved)
        << msBefore->entities[k]->type;
  }

  auto reopened = app->Documents()->Open(fromUtf8(saved));
  EntityRef savedObject = objectIn(*reopened, target, handle);
  ASSERT_TRUE(savedObject);
  edit.check(box, *savedObject);
  if (edit.checkData) edit.checkData(*before, *after);
}

INSTANTIATE_TEST_SUITE_P(AllFields, FieldRoundTrip, ::testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace vel::dxf
