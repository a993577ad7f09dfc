// Host entity objects over the drawing's entities: common members, and the members of lines,
// arcs, circles, polylines, texts, multi-line texts, attributes and block references.
#include <cmath>

#include "host/automation/host_state.h"
#include "host/drawing/entity_bounds.h"
#include "host/drawing/entity_edit.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

using namespace acad;

// Maps the entity's data variant to the host class name; for some types, a field of the data
// chooses between names.
Text objectName(const Entity& e) {
  struct Names {
    Text operator()(const Line&) { return u"AcDbLine"; }
    Text operator()(const Circle&) { return u"AcDbCircle"; }
    Text operator()(const Arc&) { return u"AcDbArc"; }
    Text operator()(const Ellipse&) { return u"AcDbEllipse"; }
    Text operator()(const LwPolyline&) { return u"AcDbPolyline"; }
    Text operator()(const Polyline& p) {
      // Bits are tested in this order, so a polyline with both 8 and 16 set is reported as a 3D
      // polyline.
      if (p.flags & 8) return u"AcDb3dPolyline";
      if (p.flags & 16) return u"AcDbPolygonMesh";
      if (p.flags & 64) return u"AcDbPolyFaceMesh";
      return u"AcDb2dPolyline";
    }
    Text operator()(const Spline&) { return u"AcDbSpline"; }
    Text operator()(const SingleText&) { return u"AcDbText"; }
    Text operator()(const MText&) { return u"AcDbMText"; }
    Text operator()(const Insert& i) {
      // An insert with more than one row or column reports the array class; 1 by 1 reports a plain
      // block reference.
      return i.rows > 1 || i.columns > 1 ? u"AcDbMInsertBlock" : u"AcDbBlockReference";
    }
    Text operator()(const AttDef&) { return u"AcDbAttributeDefinition"; }
    Text operator()(const Attrib&) { return u"AcDbAttribute"; }
    Text operator()(const Solid& s) { return s.trace ? u"AcDbTrace" : u"AcDbSolid"; }
    Text operator()(const Hatch&) { return u"AcDbHatch"; }
    Text operator()(const Point&) { return u"AcDbPoint"; }
    Text operator()(const Dimension& d) {
      // Only the low three bits decide. Type 33 gives 33 & 7 = 1, the aligned name, while 0 and 7
      // fall to the rotated name.
      switch (d.type & 7) {
        case 1:
          return u"AcDbAlignedDimension";
        case 2:
          return u"AcDb2LineAngularDimension";
        case 3:
          return u"AcDbDiametricDimension";
        case 4:
          return u"AcDbRadialDimension";
        case 5:
          return u"AcDb3PointAngularDimension";
        case 6:
          return u"AcDbOrdinateDimension";
        default:
          return u"AcDbRotatedDimension";
      }
    }
    Text operator()(const Unknown&) { return u"AcDbZombieEntity"; }
    Text operator()(const Wipeout&) { return u"AcDbWipeout"; }
    Text operator()(const MLine&) { return u"AcDbMline"; }
    Text operator()(const ConstructionLine& c) { return c.ray ? u"AcDbRay" : u"AcDbXline"; }
    Text operator()(const Face3d&) { return u"AcDbFace"; }
    Text operator()(const Leader&) { return u"AcDbLeader"; }
    Text operator()(const MultiLeader&) { return u"AcDbMLeader"; }
    Text operator()(const Table&) { return u"AcDbTable"; }
    Text operator()(const Tolerance&) { return u"AcDbFcf"; }
    Text operator()(const ArcDimension&) { return u"AcDbArcDimension"; }
    Text operator()(const LargeRadialDimension&) { return u"AcDbRadialDimensionLarge"; }
  };
  return std::visit(Names{}, e.data);
}

// Removes the entity from whatever holds it: a block, or a block reference's attributes.
bool detach(Drawing& d, const Entity* target) {
  // Searches the top-level entities of each block and the attributes of each Insert among them,
  // stopping at the first match. It returns false when the entity is held nowhere, for example
  // when it was already detached.
  for (auto& block : d.blocks) {
    auto& list = block->entities;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == target) {
        list.erase(it);
        return true;
      }
      // The entity itself is compared first, so an Insert that is the target is removed whole,
      // together with its attributes.
      if (auto* ins = std::get_if<Insert>(&(*it)->data)) {
        auto& atts = ins->attributes;
        for (auto a = atts.begin(); a != atts.end(); ++a) {
          if (a->get() == target) {
            // Removing an attribute marks the owning insert modified, because its attribute list
            // has changed.
            atts.erase(a);
            (*it)->modified = true;
            return true;
          }
        }
      }
    }
  }
  return false;
}

// Lets entityOf reach the entity behind any of the templated entity classes.
class EntityHolder {
 public:
  virtual ~EntityHolder() = default;
  // Gives entityOf a single non-template base to cast to, whatever interface the wrapper
  // implements.
  virtual EntityPtr heldEntity() const = 0;
};

// The common base of every entity wrapper. It shares the document state and the entity, and each
// member begins with check(), which fails once the entity has been deleted through this wrapper or
// any other.
template <class Interface>
class EntityObj : public Interface, public EntityHolder {
 public:
  EntityObj(DocRef doc, EntityPtr entity) : doc_(std::move(doc)), entity_(std::move(entity)) {}
  EntityPtr heldEntity() const override { return entity_; }

  Text ObjectName() override { return check(), objectName(*entity_); }
  Text Handle() override { return check(), fromUtf8(formatHandle(entity_->handle)); }
  Text Layer() override { return check(), fromUtf8(entity_->layer); }
  // An unknown layer fails before any change; otherwise the found layer's own name is stored.
  void SetLayer(const Text& layer) override {
    check();
    const auto* found = findLayer(doc_->drawing, toUtf8(layer));
    if (!found) fail(herr::kKeyNotFound, u"没有这个图层：" + layer);
    entity_->layer = found->name;
    touched();
  }
  void GetBoundingBox(Point3& minPoint, Point3& maxPoint) override {
    check();
    // Bounds are computed again on each call, with text sized by the font measurer; an entity with
    // no bounds fails instead of returning a box.
    auto box = entityBounds(doc_->drawing, *entity_, fontTextMeasurer());
    if (!box) fail(herr::kNotAvailable, u"对象没有范围：" + objectName(*entity_));
    minPoint = toPoint(box->min);
    maxPoint = toPoint(box->max);
  }
  void Move(const Point3& from, const Point3& to) override {
    check();
    Similarity s;
    // Only the difference counts: moving from (1,1,0) to (4,5,0) shifts by (3,4,0), the same as
    // moving from (0,0,0) to (3,4,0).
    s.shift = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    transform(s);
  }
  void ScaleEntity(const Point3& base, double factor) override {
    check();
    // Zero, negative, NaN and infinite factors are all refused.
    if (!(factor > 0) || !std::isfinite(factor)) fail(herr::kInvalidInput, u"比例因子必须大于零");
    Similarity s;
    s.base = toVec(base);
    s.factor = factor;
    transform(s);
  }
  void Update() override { check(); }
  // Detaches the entity from its block or insert, then records it in the document's deleted set,
  // so every other wrapper over the same entity also fails check().
  void Delete() override {
    check();
    detach(doc_->drawing, entity_.get());
    erased_ = true;
    entity_->modified = true;
    doc_->deleted.insert(entity_.get());
    doc_->changed();
  }

 protected:
  void check() const {
    doc_->check();
    // erased_ covers this wrapper; the deleted set covers other wrappers made for the same entity,
    // such as one from Item and one from a selection set.
    if (erased_ || doc_->deleted.count(entity_.get())) fail(herr::kDisconnected, u"对象已被删除");
  }
  void touched() {
    entity_->modified = true;
    doc_->changed();
  }
  template <class T>
  T& data() {
    return std::get<T>(entity_->data);
  }
  void transform(const Similarity& s) {
    // transformEntity returns false for types it cannot transform; only after a success is the
    // document marked changed.
    if (!transformEntity(doc_->drawing, *entity_, s))
      fail(herr::kNotAvailable, u"不能变换这种对象：" + objectName(*entity_));
    doc_->changed();
  }

  DocRef doc_;
  EntityPtr entity_;
  bool erased_ = false;
};

// Used for every type without a wrapper of its own, so it offers only the common members.
class GenericObj : public EntityObj<AcadEntity> {
  using EntityObj::EntityObj;
};

class LineObj : public EntityObj<AcadLine> {
 public:
  using EntityObj::EntityObj;
  Point3 StartPoint() override { return check(), toPoint(data<Line>().start); }
  Point3 EndPoint() override { return check(), toPoint(data<Line>().end); }
};

class CircleObj : public EntityObj<AcadCircle> {
 public:
  using EntityObj::EntityObj;
  Point3 Center() override { return check(), toPoint(data<Circle>().center); }
  double Radius() override { return check(), data<Circle>().radius; }
};

class ArcObj : public EntityObj<AcadArc> {
 public:
  using EntityObj::EntityObj;
  Point3 Center() override { return check(), toPoint(data<Arc>().center); }
  double Radius() override { return check(), data<Arc>().radius; }
  // Arc angles are stored in degrees and returned in radians: a stored 90 reads as about 1.5708.
  double StartAngle() override { return check(), degToRad(data<Arc>().startAngle); }
  double EndAngle() override { return check(), degToRad(data<Arc>().endAngle); }
};

class LwPolylineObj : public EntityObj<AcadLWPolyline> {
 public:
  using EntityObj::EntityObj;
  // Returns x and y interleaved, two numbers per vertex, so three vertices give six values; bulges
  // are read through GetBulge.
  std::vector<double> Coordinates() override {
    check();
    std::vector<double> out;
    for (const auto& v : data<LwPolyline>().vertices) {
      out.push_back(v.x);
      out.push_back(v.y);
    }
    return out;
  }
  double GetBulge(Long index) override {
    check();
    const auto& v = data<LwPolyline>().vertices;
    // Negative indices are refused before the size_t cast, so the cast cannot wrap.
    if (index < 0 || static_cast<size_t>(index) >= v.size())
      fail(herr::kInvalidInput, u"顶点序号超出范围");
    return v[index].bulge;
  }
  VBool Closed() override { return check(), toVBool(data<LwPolyline>().closed); }
};

// Host alignment codes against DXF's horizontal (72) and vertical (73/74) justification.
constexpr int kAlignments[15][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 3}, {1, 3},
                                    {2, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}};

// The members of single-line texts and attributes over their shared text groups.
template <class Interface, class Data>
class TextLikeObj : public EntityObj<Interface> {
 public:
  using EntityObj<Interface>::EntityObj;
  using EntityObj<Interface>::check;
  using EntityObj<Interface>::touched;

  // The using declarations make check and touched visible from the dependent base; t() picks the
  // Data alternative, either SingleText or Attrib.
  Text TextString() override { return check(), fromUtf8(t().text); }
  void SetTextString(const Text& text) override {
    check();
    t().text = toUtf8(text);
    touched();
  }
  Point3 InsertionPoint() override { return check(), toPoint(t().insert); }
  void SetInsertionPoint(const Point3& point) override {
    check();
    t().insert = toVec(point);
    touched();
  }
  double Height() override { return check(), t().height; }
  void SetHeight(double height) override {
    check();
    // As in AddText, !(height > 0) also refuses NaN.
    if (!(height > 0)) fail(herr::kInvalidInput, u"文字高度必须大于零");
    t().height = height;
    touched();
  }
  double ScaleFactor() override { return check(), t().widthFactor; }
  void SetScaleFactor(double factor) override {
    check();
    if (!(factor > 0)) fail(herr::kInvalidInput, u"宽度因子必须大于零");
    t().widthFactor = factor;
    touched();
  }
  Long Alignment() override {
    check();
    // Returns the index of the stored (horizontal, vertical) pair in kAlignments: the pair (1,3)
    // gives 7. A pair that is not in the table reads as 0.
    for (int i = 0; i < 15; ++i)
      if (kAlignments[i][0] == t().halign && kAlignments[i][1] == t().valign) return i;
    return 0;
  }
  // Choosing a non-left alignment keeps the text where it is: the alignment point starts at the
  // insertion point, as the host does, and SetTextAlignmentPoint then moves it.
  void SetAlignment(Long alignment) override {
    check();
    if (alignment < 0 || alignment > 14) fail(herr::kInvalidInput, u"文字对齐方式无效");
    // Index 10, for example, stores halign 1 and valign 2.
    t().halign = kAlignments[alignment][0];
    t().valign = kAlignments[alignment][1];
    // An alignment point that already exists is kept as it is.
    if (alignment != 0 && !t().alignment) t().alignment = t().insert;
    touched();
  }
  Point3 TextAlignmentPoint() override {
    check();
    // A text with no alignment point reports the origin.
    return toPoint(t().alignment.value_or(Vec3{}));
  }
  void SetTextAlignmentPoint(const Point3& point) override {
    check();
    // Only the pair (0,0), index 0, refuses an alignment point.
    if (t().halign == 0 && t().valign == 0) fail(herr::kInvalidInput, u"左对齐的文字没有对齐点");
    t().alignment = toVec(point);
    touched();
  }
  double Rotation() override { return check(), degToRad(t().rotation); }
  void SetRotation(double radians) override {
    check();
    // Rotation is stored in degrees, so π/2 is stored as 90.
    t().rotation = radToDeg(radians);
    touched();
  }
  Text StyleName() override { return check(), fromUtf8(t().style); }

 protected:
  Data& t() { return std::get<Data>(this->entity_->data); }
};

using TextObj = TextLikeObj<AcadText, SingleText>;

class AttributeObj : public TextLikeObj<AcadAttributeReference, Attrib> {
 public:
  using TextLikeObj::TextLikeObj;
  Text TagString() override { return check(), fromUtf8(t().tag); }
  void SetTagString(const Text& tag) override {
    check();
    // An empty tag or one containing a space fails; other characters and letter case are kept as
    // given.
    if (tag.empty() || tag.find(u' ') != Text::npos) fail(herr::kInvalidInput, u"属性标记无效");
    t().tag = toUtf8(tag);
    touched();
  }
  VBool Invisible() override { return check(), toVBool(t().invisible()); }
};

// Multi-line text exposes its fields for reading; only the text itself can be set.
class MTextObj : public EntityObj<AcadMText> {
 public:
  using EntityObj::EntityObj;
  Text TextString() override { return check(), fromUtf8(data<MText>().text); }
  void SetTextString(const Text& text) override {
    check();
    data<MText>().text = toUtf8(text);
    touched();
  }
  Point3 InsertionPoint() override { return check(), toPoint(data<MText>().insert); }
  double Height() override { return check(), data<MText>().height; }
  double Width() override { return check(), data<MText>().width; }
  // Returns the stored attachment code as it is, with no conversion.
  Long AttachmentPoint() override { return check(), data<MText>().attachment; }
};

class BlockReferenceObj : public EntityObj<AcadBlockReference> {
 public:
  using EntityObj::EntityObj;
  Text Name() override { return check(), fromUtf8(data<Insert>().name); }
  Text EffectiveName() override {
    check();
    // When the referenced block is missing or has no effectiveName, the insert's own name is
    // returned.
    BlockPtr block = findBlock(doc_->drawing, data<Insert>().name);
    if (block && !block->effectiveName.empty()) return fromUtf8(block->effectiveName);
    return fromUtf8(data<Insert>().name);
  }
  Point3 InsertionPoint() override { return check(), toPoint(data<Insert>().insert); }
  double XScaleFactor() override { return check(), data<Insert>().xScale; }
  double YScaleFactor() override { return check(), data<Insert>().yScale; }
  double ZScaleFactor() override { return check(), data<Insert>().zScale; }
  // Stored in degrees and returned in radians, as for arcs.
  double Rotation() override { return check(), degToRad(data<Insert>().rotation); }
  VBool HasAttributes() override { return check(), toVBool(!data<Insert>().attributes.empty()); }
  // Builds new wrappers on each call, in the insert's order; entries that do not hold Attrib data
  // are skipped.
  std::vector<std::shared_ptr<AcadAttributeReference>> GetAttributes() override {
    check();
    std::vector<std::shared_ptr<AcadAttributeReference>> out;
    for (const auto& a : data<Insert>().attributes) {
      if (std::holds_alternative<Attrib>(a->data))
        out.push_back(std::make_shared<AttributeObj>(doc_, a));
    }
    return out;
  }
};

// A visitor holding references to the caller's document and entity, so it must not outlive the
// std::visit call in makeEntityObject.
struct MakeObject {
  const DocRef& doc;
  const EntityPtr& e;
  EntityRef operator()(const Line&) { return std::make_shared<LineObj>(doc, e); }
  EntityRef operator()(const Circle&) { return std::make_shared<CircleObj>(doc, e); }
  EntityRef operator()(const Arc&) { return std::make_shared<ArcObj>(doc, e); }
  EntityRef operator()(const LwPolyline&) { return std::make_shared<LwPolylineObj>(doc, e); }
  EntityRef operator()(const SingleText&) { return std::make_shared<TextObj>(doc, e); }
  EntityRef operator()(const MText&) { return std::make_shared<MTextObj>(doc, e); }
  EntityRef operator()(const Insert&) { return std::make_shared<BlockReferenceObj>(doc, e); }
  EntityRef operator()(const AttDef&) { return std::make_shared<GenericObj>(doc, e); }
  EntityRef operator()(const Attrib&) { return std::make_shared<AttributeObj>(doc, e); }
  // The exact non-template overloads win for their types; every other type, like AttDef above,
  // gets a GenericObj.
  EntityRef operator()(const auto&) { return std::make_shared<GenericObj>(doc, e); }
};

}  // namespace

EntityRef makeEntityObject(const DocRef& doc, const EntityPtr& e) {
  return std::visit(MakeObject{doc, e}, e->data);
}

// Returns null for any entity object not built here, since only EntityObj derives from
// EntityHolder.
EntityPtr entityOf(const EntityRef& entity) {
  auto* holder = dynamic_cast<EntityHolder*>(entity.get());
  return holder ? holder->heldEntity() : nullptr;
}

}  // namespace vel::host
