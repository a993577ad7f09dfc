// Block definitions as the host shows them, model space included, and the entities added to them.
#include <cmath>

#include "host/automation/host_state.h"
#include "host/drawing/geometry.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

using namespace acad;

// A new entity as the host creates one: a fresh handle, on the current layer, to be written out.
EntityPtr newEntity(DocState& doc, EntityData data) {
  auto e = std::make_shared<Entity>();
  e->data = std::move(data);
  // dxfTypeName reads the variant held in e->data, so the type is set only after the data has been
  // moved in.
  e->type = std::string(dxfTypeName(e->data));
  // Each call draws a new handle from the drawing, so every entity made here uses one, and so does
  // each attribute of an inserted block.
  e->handle = allocateHandle(doc.drawing);
  e->modified = true;
  // The layer comes from CLAYER only when that variable is text and names a layer the drawing has;
  // otherwise e->layer keeps Entity's default. The name stored is the found layer's own name, not
  // the variable's text.
  auto layer = doc.variables.find(u"CLAYER");
  if (layer != doc.variables.end() && layer->second.isText()) {
    if (const auto* l = findLayer(doc.drawing, toUtf8(layer->second.toText()))) e->layer = l->name;
  }
  return e;
}

// Falls back to "Standard" when TEXTSTYLE is missing or holds a non-text value; the name is not
// checked against the drawing's text styles.
Text currentStyle(DocState& doc) {
  auto it = doc.variables.find(u"TEXTSTYLE");
  return it != doc.variables.end() && it->second.isText() ? it->second.toText() : u"Standard";
}

// Wraps one block for the host, whether model space or a definition, and shares the document state
// and the block itself; every member first runs check() on the document.
class BlockObj : public AcadBlock {
 public:
  BlockObj(DocRef doc, BlockPtr block) : doc_(std::move(doc)), block_(std::move(block)) {}

  // The comma operator runs check() first, which can fail, and only then yields the value; the
  // other one-line members follow the same pattern.
  Text ObjectName() override { return check(), u"AcDbBlockTableRecord"; }
  Text Handle() override { return check(), fromUtf8(formatHandle(block_->blockRecord.handle)); }
  Text Name() override { return check(), fromUtf8(block_->name); }
  VBool IsLayout() override { return check(), toVBool(block_->isLayout); }
  VBool IsXRef() override { return check(), toVBool(block_->isXRef()); }
  Long Count() override { return check(), static_cast<Long>(block_->entities.size()); }
  EntityRef Item(Long index) override {
    check();
    // Indices are zero-based, so a block with 3 entities accepts 0 to 2; Count() runs check()
    // again.
    if (index < 0 || index >= Count()) fail(herr::kInvalidInput, u"对象序号超出范围");
    return makeEntityObject(doc_, block_->entities[index]);
  }

  std::shared_ptr<AcadText> AddText(const Text& text, const Point3& insertionPoint,
                                    double height) override {
    check();
    // Written as !(height > 0) so that NaN is refused along with zero and negative heights.
    if (!(height > 0)) fail(herr::kInvalidInput, u"文字高度必须大于零");
    SingleText t;
    t.text = toUtf8(text);
    t.insert = toVec(insertionPoint);
    t.height = height;
    // The style name is copied from TEXTSTYLE at the time of the call, so later changes to the
    // variable do not restyle this text.
    t.style = toUtf8(currentStyle(*doc_));
    return as<AcadText>(add(std::move(t)));
  }

  std::shared_ptr<AcadLine> AddLine(const Point3& start, const Point3& end) override {
    check();
    return as<AcadLine>(add(Line{toVec(start), toVec(end)}));
  }

  std::shared_ptr<AcadBlockReference> InsertBlock(const Point3& insertionPoint, const Text& name,
                                                  double xScale, double yScale, double zScale,
                                                  double rotation) override {
    check();
    // The reference stores block->name rather than the name passed in, so it records the block's
    // stored spelling.
    BlockPtr block = findBlock(doc_->drawing, toUtf8(name));
    if (!block) fail(herr::kKeyNotFound, u"没有这个块：" + name);
    if (block->isLayout) fail(herr::kInvalidInput, u"不能插入布局块：" + name);
    // Negative scales are accepted; only an exact zero on any axis is refused.
    if (xScale == 0 || yScale == 0 || zScale == 0) fail(herr::kInvalidInput, u"比例不能为零");
    Insert ins;
    ins.name = block->name;
    ins.insert = toVec(insertionPoint);
    ins.xScale = xScale;
    ins.yScale = yScale;
    ins.zScale = zScale;
    // The rotation arrives in radians and Insert stores degrees, but the placement transform below
    // still uses the radian value.
    ins.rotation = radToDeg(rotation);
    // Attributes from the block's definitions, placed as the reference places the block.
    Affine place = Affine::translate({-block->base.x, -block->base.y, -block->base.z})
                       .then(Affine::scale(xScale, yScale, zScale))
                       .then(Affine::rotate(rotation))
                       .then(Affine::translate(ins.insert));
    // Example: base (1,0,0), scales 2, rotation 0, insertion (10,5,0). A definition point at
    // (3,0,0) becomes (2,0,0), then (4,0,0), then (14,5,0).
    for (const auto& def : block->entities) {
      const auto* ad = std::get_if<AttDef>(&def->data);
      if (!ad || (ad->flags & 2)) continue;  // constant attributes stay in the definition
      Attrib a;
      // Copies the TextData part of the definition into the attribute; the lines after it then
      // overwrite the fields that depend on placement.
      static_cast<TextData&>(a) = *ad;
      a.tag = ad->tag;
      a.flags = ad->flags;
      a.insert = place.apply(ad->insert);
      if (ad->alignment) a.alignment = place.apply(*ad->alignment);
      // Height follows |yScale| and the width factor follows |xScale/yScale|. With xScale 3 and
      // yScale 1.5, height 2.5 and width 1 become 3.75 and 2.
      a.height = ad->height * std::abs(yScale);
      a.widthFactor = ad->widthFactor * std::abs(xScale / yScale);
      // Both rotations are in degrees at this point.
      a.rotation = ad->rotation + ins.rotation;
      EntityPtr att = newEntity(*doc_, std::move(a));
      // newEntity gave the attribute the current layer; this line replaces it with the layer of
      // the definition.
      att->layer = def->layer;
      att->color = def->color;
      // Attributes live inside the Insert and are not added to the block's entity list.
      ins.attributes.push_back(att);
    }
    // An insert with no attributes gets no seqEnd handle.
    if (!ins.attributes.empty()) {
      ins.seqEnd.handle = allocateHandle(doc_->drawing);
      ins.seqEnd.modified = true;
    }
    return as<AcadBlockReference>(add(std::move(ins)));
  }

 private:
  void check() const { doc_->check(); }
  // New entities enter this block only through add. It appends them, so the new one is
  // Item(Count()-1), and it marks both the block and the document changed.
  EntityRef add(EntityData data) {
    EntityPtr e = newEntity(*doc_, std::move(data));
    block_->entities.push_back(e);
    block_->modified = true;
    doc_->changed();
    return makeEntityObject(doc_, e);
  }

  DocRef doc_;
  BlockPtr block_;
};

// Lists every block the drawing holds, layouts included, in the drawing's order.
class BlocksObj : public AcadBlocks {
 public:
  explicit BlocksObj(DocRef doc) : doc_(std::move(doc)) {}
  Long Count() override {
    doc_->check();
    return static_cast<Long>(doc_->drawing.blocks.size());
  }
  std::shared_ptr<AcadBlock> Item(Long index) override {
    doc_->check();
    // Indices are zero-based, like BlockObj::Item.
    if (index < 0 || index >= Count()) fail(herr::kInvalidInput, u"块序号超出范围");
    return makeBlockObject(doc_, doc_->drawing.blocks[index]);
  }
  std::shared_ptr<AcadBlock> Item(const Text& name) override {
    doc_->check();
    BlockPtr block = findBlock(doc_->drawing, toUtf8(name));
    if (!block) fail(herr::kKeyNotFound, u"没有这个块：" + name);
    return makeBlockObject(doc_, block);
  }
  std::shared_ptr<AcadBlock> Add(const Point3& origin, const Text& name) override {
    doc_->check();
    // Spaces at the ends are trimmed before the checks and before storage, so " A " creates block
    // "A"; error messages still show the name as passed.
    Text trimmed = trimSpaces(name);
    if (trimmed.empty() || trimmed.find_first_of(u"<>/\\\":;?*|,=`") != Text::npos)
      fail(herr::kInvalidInput, u"块名无效：" + name);
    // The duplicate check uses the trimmed name, so " A " clashes with an existing "A".
    if (findBlock(doc_->drawing, toUtf8(trimmed))) fail(herr::kDuplicateKey, u"块已存在：" + name);
    auto block = std::make_shared<Block>();
    block->name = toUtf8(trimmed);
    block->base = toVec(origin);
    // Three handles are drawn in order: the block, its end marker, then its record.
    // BlockObj::Handle reports the record's handle.
    block->handle = allocateHandle(doc_->drawing);
    block->endBlock.handle = allocateHandle(doc_->drawing);
    block->blockRecord.handle = allocateHandle(doc_->drawing);
    block->modified = block->endBlock.modified = block->blockRecord.modified = true;
    // Appended last, so Item(Count()-1) returns the new block.
    doc_->drawing.blocks.push_back(block);
    return makeBlockObject(doc_, block);
  }

 private:
  DocRef doc_;
};

}  // namespace

std::shared_ptr<AcadBlocks> makeBlocks(const DocRef& doc) {
  return std::make_shared<BlocksObj>(doc);
}

std::shared_ptr<AcadBlock> makeBlockObject(const DocRef& doc, const BlockPtr& block) {
  return std::make_shared<BlockObj>(doc, block);
}

}  // namespace vel::host
