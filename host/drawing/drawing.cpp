/*
 * Holds the drawing-wide helpers. They name each entity variant by its DXF type, read and write
 * header variables, format, parse and hand out hexadecimal handles, build a new drawing, and look
 * up blocks, layers and text styles without case. allocateHandle keeps $HANDSEED and maxHandleSeen
 * in step, so each object made through it, including those of makeEmptyDrawing, gets a handle
 * above maxHandleSeen and no lower than the seed.
 */
#include "host/drawing/drawing.h"

#include <algorithm>
#include <charconv>

#include "vel/platform/text.h"

namespace vel::host {

std::string_view dxfTypeName(const EntityData& data) {
  struct Names {
    std::string_view operator()(const Line&) { return "LINE"; }
    std::string_view operator()(const Circle&) { return "CIRCLE"; }
    std::string_view operator()(const Arc&) { return "ARC"; }
    std::string_view operator()(const Ellipse&) { return "ELLIPSE"; }
    std::string_view operator()(const LwPolyline&) { return "LWPOLYLINE"; }
    std::string_view operator()(const Polyline&) { return "POLYLINE"; }
    std::string_view operator()(const Spline&) { return "SPLINE"; }
    std::string_view operator()(const SingleText&) { return "TEXT"; }
    std::string_view operator()(const MText&) { return "MTEXT"; }
    std::string_view operator()(const Insert&) { return "INSERT"; }
    std::string_view operator()(const AttDef&) { return "ATTDEF"; }
    std::string_view operator()(const Attrib&) { return "ATTRIB"; }
    std::string_view operator()(const Solid& s) { return s.trace ? "TRACE" : "SOLID"; }
    std::string_view operator()(const Hatch&) { return "HATCH"; }
    std::string_view operator()(const Point&) { return "POINT"; }
    std::string_view operator()(const Dimension&) { return "DIMENSION"; }
    // Unknown entities have no type name and give an empty string.
    std::string_view operator()(const Unknown&) { return ""; }
    std::string_view operator()(const Wipeout&) { return "WIPEOUT"; }
    std::string_view operator()(const MLine&) { return "MLINE"; }
    std::string_view operator()(const ConstructionLine& c) { return c.ray ? "RAY" : "XLINE"; }
    std::string_view operator()(const Face3d&) { return "3DFACE"; }
    std::string_view operator()(const Leader&) { return "LEADER"; }
    std::string_view operator()(const MultiLeader&) { return "MULTILEADER"; }
    std::string_view operator()(const Table&) { return "ACAD_TABLE"; }
    std::string_view operator()(const Tolerance&) { return "TOLERANCE"; }
    std::string_view operator()(const ArcDimension&) { return "ARC_DIMENSION"; }
    std::string_view operator()(const LargeRadialDimension&) { return "LARGE_RADIAL_DIMENSION"; }
  };
  return std::visit(Names{}, data);
}

const HeaderVariable* findHeader(const Drawing& d, std::string_view name) {
  for (const auto& v : d.header) {
    if (equalsIgnoreCase(fromUtf8(v.name), fromUtf8(name))) return &v;
  }
  return nullptr;
}

std::string headerValue(const Drawing& d, std::string_view name) {
  const HeaderVariable* v = findHeader(d, name);
  // Only the variable's first value is returned. A missing variable, or one with no values, gives
  // an empty string.
  return v && !v->values.empty() ? v->values.front().value : std::string();
}

void setHeaderValue(Drawing& d, std::string_view name, int code, std::string value) {
  auto* v = const_cast<HeaderVariable*>(findHeader(d, name));
  // An unknown variable is appended. Appending can move the header's other entries, so pointers
  // taken earlier from findHeader must not be kept.
  if (!v) {
    d.header.push_back({std::string(name), {}});
    v = &d.header.back();
  }
  // Replaces every value the variable had with the single one given.
  v->values = {{code, std::move(value)}};
}

std::string formatHandle(Handle h) {
  char buf[17];
  auto r = std::to_chars(buf, buf + sizeof buf, h, 16);
  std::string s(buf, r.ptr);
  // to_chars writes lowercase hex digits, and subtracting 32 upper-cases them, so 255 becomes
  // "FF".
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'a' ? c - 32 : c; });
  return s;
}

std::optional<Handle> parseHandle(std::string_view hex) {
  while (!hex.empty() && hex.front() == ' ') hex.remove_prefix(1);
  while (!hex.empty() && hex.back() == ' ') hex.remove_suffix(1);
  // Spaces around the text are allowed. Empty text, more than 16 digits, or any character that is
  // not a hex digit gives nothing, so " 1A " is 26 but "1G" fails.
  if (hex.empty() || hex.size() > 16) return std::nullopt;
  Handle h = 0;
  auto r = std::from_chars(hex.data(), hex.data() + hex.size(), h, 16);
  if (r.ec != std::errc() || r.ptr != hex.data() + hex.size()) return std::nullopt;
  return h;
}

Handle allocateHandle(Drawing& d) {
  Handle seed = parseHandle(headerValue(d, "$HANDSEED")).value_or(1);
  // Example: with $HANDSEED 2A and maxHandleSeen 0x30, the result is 0x31 and the seed becomes 32.
  Handle h = std::max({seed, d.maxHandleSeen + 1, Handle{1}});
  d.maxHandleSeen = h;
  setHeaderValue(d, "$HANDSEED", 5, formatHandle(h + 1));
  return h;
}

namespace {

// Allocates handles for the block, its end block, its block record and a new Layout, in that
// order, and adds the layout to the drawing. The caller must add the returned block to d.blocks.
BlockPtr makeLayoutBlock(Drawing& d, std::string name, std::string layoutName, int tab) {
  auto b = std::make_shared<Block>();
  b->name = std::move(name);
  b->isLayout = true;
  b->layoutName = layoutName;
  b->handle = allocateHandle(d);
  b->modified = true;
  b->endBlock.handle = allocateHandle(d);
  b->endBlock.modified = true;
  b->blockRecord.handle = allocateHandle(d);
  b->blockRecord.modified = true;
  Layout l;
  l.name = std::move(layoutName);
  l.blockName = b->name;
  l.tabOrder = tab;
  l.handle = allocateHandle(d);
  l.modified = true;
  d.layouts.push_back(std::move(l));
  return b;
}

}  // namespace

Drawing makeEmptyDrawing() {
  Drawing d;
  d.header = {{"$ACADVER", {{1, "AC1032"}}},
              {"$DWGCODEPAGE", {{3, "ANSI_936"}}},
              {"$INSUNITS", {{70, "4"}}},
              {"$HANDSEED", {{5, "20"}}}};
  // Handles are allocated only after the header is set, since allocateHandle reads $HANDSEED from
  // it. Each object below takes the next handle in turn.
  for (auto* head : {&d.layerTable, &d.styleTable, &d.linetypeTable}) {
    head->handle = allocateHandle(d);
    head->modified = true;
  }
  Layer zero;
  zero.name = "0";
  zero.lineweight = lw::kDefault;
  zero.handle = allocateHandle(d);
  zero.modified = true;
  d.layers.push_back(zero);
  TextStyle standard;
  standard.name = "Standard";
  standard.fontFile = "txt";
  standard.handle = allocateHandle(d);
  standard.modified = true;
  d.textStyles.push_back(standard);
  for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
    Linetype lt;
    lt.name = name;
    lt.description = name == std::string_view("Continuous") ? "Solid line" : "";
    lt.handle = allocateHandle(d);
    lt.modified = true;
    d.linetypes.push_back(lt);
  }
  // Model space gets tab 0 and the first paper layout gets tab 1.
  d.blocks.push_back(makeLayoutBlock(d, "*Model_Space", "Model", 0));
  d.blocks.push_back(makeLayoutBlock(d, "*Paper_Space", "Layout1", 1));
  return d;
}

BlockPtr findBlock(const Drawing& d, std::string_view name) {
  Text wanted = fromUtf8(name);
  // Returns the first name matched without case, as findLayer and findTextStyle do.
  for (const auto& b : d.blocks) {
    if (equalsIgnoreCase(fromUtf8(b->name), wanted)) return b;
  }
  return nullptr;
}

const Layer* findLayer(const Drawing& d, std::string_view name) {
  Text wanted = fromUtf8(name);
  for (const auto& l : d.layers) {
    if (equalsIgnoreCase(fromUtf8(l.name), wanted)) return &l;
  }
  return nullptr;
}

const TextStyle* findTextStyle(const Drawing& d, std::string_view name) {
  Text wanted = fromUtf8(name);
  for (const auto& s : d.textStyles) {
    if (equalsIgnoreCase(fromUtf8(s.name), wanted)) return &s;
  }
  return nullptr;
}

BlockPtr modelSpace(const Drawing& d) {
  for (const auto& b : d.blocks) {
    // A layout block whose layoutName is exactly Model wins. Otherwise a block named *Model_Space,
    // in any case, is returned.
    if (b->isLayout && b->layoutName == "Model") return b;
  }
  for (const auto& b : d.blocks) {
    if (equalsIgnoreCase(fromUtf8(b->name), u"*Model_Space")) return b;
  }
  return nullptr;
}

}  // namespace vel::host
