#include "host/drawing/annotation_parts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/drawing/dim_style.h"
#include "host/drawing/geometry.h"
#include "host/drawing/text_content.h"
#include "host/drawing/text_placement.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

constexpr double kRadToDeg = 180 / std::numbers::pi;
constexpr double kArrowHalfWidth = 1.0 / 6;  // of the arrow's length, as the closed filled arrow
constexpr double kFrameRowInTextHeights = 2;

// A part as an anonymous block holds it: on layer 0, by block.
void add(Block& b, EntityData data) {
  auto e = std::make_shared<Entity>();
  e->color = Color{0, std::nullopt};
  e->linetype = "ByBlock";
  e->lineweight = lw::kByBlock;
  e->data = std::move(data);
  e->type = std::string(dxfTypeName(e->data));
  b.entities.push_back(std::move(e));
}

void lines(Block& b, const std::vector<Vec3>& v) {
  for (std::size_t i = 0; i + 1 < v.size(); ++i) add(b, Line{v[i], v[i + 1]});
}

// An arrowhead with its tip at `tip`, its body along the line towards `from`: the arrow block
// (drawn pointing at its origin from the -x side, as arrow blocks are) scaled to `size`, or a
// closed filled arrow.
void arrow(Block& b, const Drawing& d, const Vec3& tip, const Vec3& from, double size,
           Handle arrowBlock) {
  double dx = from.x - tip.x, dy = from.y - tip.y, len = std::hypot(dx, dy);
  if (len <= 0 || !(size > 0)) return;
  if (BlockPtr block = blockByRecord(d, arrowBlock)) {
    Insert ins;
    ins.name = block->name;
    ins.insert = tip;
    ins.xScale = ins.yScale = ins.zScale = size;
    ins.rotation = std::atan2(-dy, -dx) * kRadToDeg;
    return add(b, std::move(ins));
  }
  double ux = dx / len, uy = dy / len, w = size * kArrowHalfWidth;
  Vec3 base{tip.x + ux * size, tip.y + uy * size, tip.z};
  Solid s;
  s.corners[0] = tip;
  s.corners[1] = {base.x - uy * w, base.y + ux * w, tip.z};
  s.corners[2] = {base.x + uy * w, base.y - ux * w, tip.z};
  s.corners[3] = s.corners[2];
  add(b, s);
}

std::string styleNameOf(const Drawing& d, Handle style) {
  for (const auto& s : d.textStyles)
    if (s.handle == style && style != 0) return s.name;
  return "Standard";
}

// The GDT font's letters and the symbols they draw, as the nearest characters that common fonts
// (the CJK fallback included) carry: ⊕ for position, Ø for diameter, circled small letters for
// the material conditions. Symbols no common font has (flatness, cylindricity) stay themselves.
char32_t gdtSymbol(char32_t letter) {
  switch (letter) {
    case U'a':
      return U'∠';  // angularity
    case U'b':
      return U'⊥';  // perpendicularity
    case U'c':
      return U'⏥';  // flatness
    case U'd':
      return U'⌓';  // profile of a surface
    case U'e':
      return U'○';  // circularity
    case U'f':
      return U'∥';  // parallelism
    case U'g':
      return U'⌭';  // cylindricity
    case U'h':
      return U'↗';  // circular runout
    case U'i':
      return U'≡';  // symmetry
    case U'j':
      return U'⊕';  // position
    case U'k':
      return U'⌒';  // profile of a line
    case U'l':
      return U'ⓛ';  // least material condition
    case U'm':
      return U'ⓜ';  // maximum material condition
    case U'n':
      return U'Ø';  // diameter
    case U'p':
      return U'ⓟ';  // projected tolerance zone
    case U'r':
      return U'◎';  // concentricity
    case U's':
      return U'ⓢ';  // regardless of feature size
    case U't':
      return U'⇗';  // total runout
    case U'u':
      return U'—';  // straightness
    default:
      return letter;
  }
}

// Font switches and groups reduced to characters: inside {\Fgdt;...} letters are GDT symbols.
std::u32string plainBox(std::u32string_view in) {
  std::u32string out;
  std::vector<bool> gdt{false};
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c == U'{') {
      gdt.push_back(gdt.back());
    } else if (c == U'}') {
      if (gdt.size() > 1) gdt.pop_back();
    } else if (c == U'\\' && i + 1 < in.size() && (in[i + 1] == U'F' || in[i + 1] == U'f')) {
      std::size_t end = in.find(U';', i);
      if (end == std::u32string_view::npos) end = in.size();
      std::u32string font(in.substr(i + 2, end - i - 2));
      for (auto& ch : font) ch = ch < 128 ? static_cast<char32_t>(std::tolower(ch)) : ch;
      gdt.back() = font == U"gdt" || font.starts_with(U"gdt.");
      i = end;
    } else {
      out += gdt.back() ? gdtSymbol(c) : c;
    }
  }
  return out;
}

std::u32string toU32(std::string_view utf8) {
  return codePoints(fromUtf8(utf8));
}

std::string utf8Of(const std::u32string& s) {
  std::u16string u16;
  for (char32_t c : s) {
    if (c >= 0x10000) {
      u16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      u16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      u16 += static_cast<char16_t>(c);
    }
  }
  return vel::toUtf8(u16);
}

// Splits at every occurrence of `sep`, compared without case.
std::vector<std::u32string> split(const std::u32string& s, std::u32string_view sep) {
  std::vector<std::u32string> out{{}};
  for (std::size_t i = 0; i < s.size();) {
    bool match = i + sep.size() <= s.size();
    for (std::size_t k = 0; match && k < sep.size(); ++k) {
      char32_t a = s[i + k], b = sep[k];
      match = (a < 128 ? std::tolower(a) : a) == (b < 128 ? std::tolower(b) : b);
    }
    if (match) {
      out.emplace_back();
      i += sep.size();
    } else {
      out.back() += s[i++];
    }
  }
  return out;
}

}  // namespace

Block annotationBlock(const Drawing& d, const Leader& leader, TextMeasurer&) {
  Block b;
  const auto& v = leader.vertices;
  lines(b, v);
  if (leader.arrowhead && v.size() >= 2) {
    DimStyleValues style = dimStyleValues(d, leader.dimStyle);
    Handle block = style.leaderArrowBlock ? style.leaderArrowBlock : style.arrowBlock;
    arrow(b, d, v[0], v[1], style.arrowSize, block);
  }
  return b;
}

Block annotationBlock(const Drawing& d, const MultiLeader& m, TextMeasurer&) {
  Block b;
  if (m.leaderType != 0) {
    for (const auto& branch : m.leaders) {
      double dl = std::hypot(branch.doglegDirection.x, branch.doglegDirection.y);
      for (const auto& line : branch.lines) {
        std::vector<Vec3> v = line.vertices;
        v.push_back(branch.landing);
        if (m.dogleg && branch.doglegLength > 0 && dl > 0) {
          double k = branch.doglegLength / dl;
          v.push_back({branch.landing.x + branch.doglegDirection.x * k,
                       branch.landing.y + branch.doglegDirection.y * k, branch.landing.z});
        }
        // A landing that repeats the last vertex draws nothing of its own.
        v.erase(std::unique(v.begin(), v.end()), v.end());
        lines(b, v);
        if (v.size() >= 2) arrow(b, d, v[0], v[1], m.arrowSize, m.arrowBlock);
      }
    }
  }
  if (m.hasText && m.contentType != 1 && !m.text.empty()) {
    MText t;
    t.text = m.text;
    t.insert = m.textLocation;
    t.height = m.textHeight;
    t.width = m.textWidth;
    // The text's alignment (1 left, 2 centre, 3 right) is the top row's attachment.
    t.attachment = std::clamp(m.textAlignment, 1, 3);
    t.direction = m.textDirection;
    t.style = styleNameOf(d, m.textStyle);
    add(b, std::move(t));
  }
  if (m.hasBlock && m.contentType != 2) {
    if (BlockPtr block = blockByRecord(d, m.block)) {
      Insert ins;
      ins.name = block->name;
      ins.insert = m.blockLocation;
      ins.xScale = m.blockScale.x;
      ins.yScale = m.blockScale.y;
      ins.zScale = m.blockScale.z;
      ins.rotation = m.blockRotation * kRadToDeg;
      add(b, std::move(ins));
    }
  }
  return b;
}

Block annotationBlock(const Drawing&, const Table& table, TextMeasurer&) {
  Block b;
  Insert ins;
  ins.name = table.blockName;
  ins.insert = table.insert;
  add(b, std::move(ins));
  return b;
}

std::vector<std::vector<std::string>> toleranceBoxes(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : split(toU32(text), U"^J")) {
    std::vector<std::string> boxes;
    for (const auto& part : split(line, U"%%v")) {
      std::u32string shown = plainBox(part);
      if (shown.find_first_not_of(U' ') != std::u32string::npos) boxes.push_back(utf8Of(shown));
    }
    if (!boxes.empty()) rows.push_back(std::move(boxes));
  }
  return rows;
}

Block annotationBlock(const Drawing& d, const Tolerance& frame, TextMeasurer& measurer) {
  Block b;
  DimStyleValues style = dimStyleValues(d, frame.dimStyle);
  double h = style.textHeight, rowHeight = kFrameRowInTextHeights * h;
  TextFont font = textFontOf(d, style.textStyle);
  double angle = frame.direction ? std::atan2(frame.direction->y, frame.direction->x) : 0;
  Affine place = Affine::rotate(angle).then(Affine::translate(frame.insert));
  // The insertion point is the middle of the first row's left edge.
  double top = rowHeight / 2;
  for (const auto& row : toleranceBoxes(frame.text)) {
    double x = 0;
    for (const auto& box : row) {
      TextInk ink = measurer.measure(font, plainSingleLine(fromUtf8(box)));
      double width = std::max(rowHeight, ink.advance * h + h);
      LwPolyline outline;
      outline.closed = true;
      outline.elevation = frame.insert.z;
      for (Vec3 corner : {Vec3{x, top}, Vec3{x + width, top}, Vec3{x + width, top - rowHeight},
                          Vec3{x, top - rowHeight}}) {
        Vec3 p = place.apply(corner);
        outline.vertices.push_back({p.x, p.y, 0, 0, 0});
      }
      add(b, std::move(outline));
      SingleText t;
      t.text = box;
      t.height = h;
      t.style = style.textStyle;
      t.rotation = angle * kRadToDeg;
      t.halign = 4;  // middle: centred both ways on the alignment point
      t.insert = place.apply({x + width / 2, top - rowHeight / 2, 0});
      t.alignment = t.insert;
      add(b, std::move(t));
      x += width;
    }
    top -= rowHeight;
  }
  return b;
}

}  // namespace vel::host
