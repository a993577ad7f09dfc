#include "host/drawing/mtext_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/drawing/text_content.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

constexpr double kLineStep = 5.0 / 3.0;  // baseline distance in line heights at spacing 1
constexpr double kStackScale = 0.7;      // a stack's characters, in the line's height
// A horizontal stack: the bar at half the height, each part this far (in heights) clear of it.
constexpr double kBarHeight = 0.5, kBarGap = 0.1;
constexpr double kStackMargin = 0.05;  // each side of a stack, in heights

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u3000';
}

// Closing punctuation stays with the character before it.
bool closesCjk(char32_t c) {
  static constexpr std::u32string_view kClosing = U"，。、；：！？）」』】》〉”’．";
  return kClosing.find(c) != std::u32string_view::npos;
}

bool breakBefore(char32_t prev, char32_t c) {
  if (isSpace(c)) return false;
  if (isSpace(prev)) return true;
  if (closesCjk(c)) return false;
  return isWideCharacter(prev) || isWideCharacter(c);
}

}  // namespace

std::vector<std::pair<size_t, size_t>> wrapAtoms(const std::vector<WrapAtom>& atoms, double width) {
  std::vector<std::pair<size_t, size_t>> lines;
  if (atoms.empty()) return lines;
  size_t lineStart = 0;
  double lineWidth = 0;  // up to the end of the last word placed, its trailing spaces included
  size_t i = 0;
  while (i < atoms.size()) {
    // One word: up to the next break, its trailing spaces with it.
    size_t end = i + 1;
    while (end < atoms.size() && !breakBefore(atoms[end - 1].ch, atoms[end].ch)) ++end;
    double ink = 0, all = 0;
    for (size_t k = i; k < end; ++k) {
      all += atoms[k].width;
      if (!isSpace(atoms[k].ch)) ink = all;
    }
    if (i > lineStart && lineWidth + ink > width + 1e-9 * std::max(1.0, width)) {
      lines.push_back({lineStart, i});
      lineStart = i;
      lineWidth = 0;
    }
    lineWidth += all;
    i = end;
  }
  lines.push_back({lineStart, atoms.size()});
  return lines;
}

namespace {

class MTextLayouter {
 public:
  MTextLayouter(const MText& t, const TextFont& font, double styleWidthFactor, TextMeasurer& m)
      : t_(t), font_(font), wf_(styleWidthFactor > 0 ? styleWidthFactor : 1), m_(m) {}

  MTextLayout run() {
    MTextLayout out;
    if (t_.height <= 0) return out;
    paragraphs_ = parseMText(fromUtf8(t_.text), t_.height);
    std::vector<Line> lines;
    for (const auto& paragraph : paragraphs_) addParagraph(paragraph, lines);
    if (lines.empty()) return out;

    double widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    // Baselines from the first line's top; the frame ends at the last baseline.
    double y = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      y -= k == 0 ? lines[k].height : kLineStep * t_.lineSpacing * lines[k].height;
      lines[k].baseline = y;
    }
    double frameHeight = -y;
    int at = std::clamp(t_.attachment, 1, 9) - 1, col = at % 3, row = at / 3;
    double columnWidth = t_.width > 0 ? t_.width : widest;
    double columnLeft = -col * columnWidth / 2;
    double top = row == 0 ? 0 : row == 1 ? frameHeight / 2 : frameHeight;

    for (Line& l : lines) {
      int align = col;
      if (l.align == MTextParagraph::Align::Left) align = 0;
      if (l.align == MTextParagraph::Align::Centre) align = 1;
      if (l.align == MTextParagraph::Align::Right) align = 2;
      double x = columnLeft + align * (columnWidth - l.width) / 2;
      double baseline = top + l.baseline;
      if (l.width > 0) {
        out.box.add({x, baseline, 0});
        out.box.add({x + l.width, top + l.baseline + l.height, 0});
      }
      place(l, x, baseline, out);
    }
    if (out.box.valid()) {
      // The frame spans from the top of the first line to the last baseline.
      out.box.add({out.box.min.x, top, 0});
      out.box.add({out.box.min.x, top - frameHeight, 0});
    }
    double rotation =
        t_.direction ? std::atan2(t_.direction->y, t_.direction->x) : degToRad(t_.rotation);
    out.toModel = Affine::rotate(rotation).then(Affine::translate(t_.insert));
    return out;
  }

 private:
  // A laid-out span: its glyphs (or a stack's two parts) and its scale in drawing units.
  struct Piece {
    const MTextSpan* span;
    GlyphRun run;
    GlyphRun lower;  // stacks
    double sx = 1, sy = 1;
    double stackWidth = 0;
  };
  struct Atom {
    size_t piece;
    size_t glyph;  // into the piece's run; unused for a stack
    double width;
    char32_t ch;
  };
  struct Line {
    std::vector<Atom> atoms;
    double width = 0;   // without hanging spaces
    double height = 0;  // the largest characters'
    double baseline = 0;
    MTextParagraph::Align align;
  };

  void addParagraph(const MTextParagraph& p, std::vector<Line>& lines) {
    size_t firstPiece = pieces_.size();
    std::vector<Atom> atoms;
    for (const MTextSpan& span : p.spans) {
      Piece piece{
          &span, {}, {}, t_.height * span.height * wf_ * span.widthFactor, t_.height * span.height,
          0};
      size_t index = pieces_.size();
      if (span.stack) {
        double s = kStackScale;
        piece.run = m_.layout(font_, span.stack->upper);
        piece.lower = m_.layout(font_, span.stack->lower);
        double up = piece.run.advance * s, low = piece.lower.advance * s;
        double h = piece.sy / piece.sx;  // a height in glyph-space x units
        piece.stackWidth = span.stack->kind == u'#'
                               ? (up + low + 0.4 * h) * piece.sx
                               : (std::max(up, low) + 2 * kStackMargin * h) * piece.sx;
        atoms.push_back({index, 0, piece.stackWidth, 0});
      } else {
        piece.run = m_.layout(font_, span.text);
        for (size_t g = 0; g < piece.run.glyphs.size(); ++g)
          atoms.push_back(
              {index, g, piece.run.glyphs[g].advance * piece.sx, piece.run.glyphs[g].codePoint});
      }
      pieces_.push_back(std::move(piece));
    }
    std::vector<WrapAtom> wrap;
    for (const Atom& a : atoms) wrap.push_back({a.ch, a.width});
    auto ranges = wrapAtoms(wrap, t_.width > 0 ? t_.width : HUGE_VAL);
    if (ranges.empty()) ranges.push_back({0, 0});
    for (auto [from, to] : ranges) {
      Line line;
      line.align = p.align;
      line.atoms.assign(atoms.begin() + from, atoms.begin() + to);
      double pen = 0;
      for (const Atom& a : line.atoms) {
        pen += a.width;
        if (!isSpace(a.ch)) line.width = pen;
        line.height = std::max(line.height, pieces_[a.piece].sy);
      }
      if (line.atoms.empty())
        line.height = firstPiece < pieces_.size() ? pieces_[firstPiece].sy : t_.height;
      lines.push_back(std::move(line));
    }
  }

  static void addInk(MTextLayout& out, const MTextGlyphs& g) {
    for (const PlacedGlyph& p : g.glyphs) {
      if (!p.hasInk) continue;
      for (double x : {p.x + p.inkMinX, p.x + p.inkMaxX})
        for (double y : {p.y + p.inkMinY, p.y + p.inkMaxY}) out.box.add(g.toPlane.apply({x, y, 0}));
    }
  }

  // A line's own characters stay within its frame, descenders and overshoots apart; a stack
  // reaches above and below the line, so its ink counts.
  void emit(MTextLayout& out, MTextGlyphs g, bool inkCounts = false) {
    if (g.glyphs.empty()) return;
    if (inkCounts) addInk(out, g);
    out.runs.push_back(std::move(g));
  }

  // Glyph space of a piece at (x, y) in the plane, scaled by `scale`.
  Affine glyphMap(const Piece& p, double x, double y, double scale) const {
    Affine m;
    m.a = p.sx * scale;
    m.d = p.sy * scale;
    m.c = p.sy * scale * std::tan(degToRad(p.span->oblique));
    m.e = x;
    m.f = y;
    return m;
  }

  void place(const Line& l, double x, double baseline, MTextLayout& out) {
    double pen = x;
    size_t k = 0;
    while (k < l.atoms.size()) {
      const Atom& a = l.atoms[k];
      const Piece& p = pieces_[a.piece];
      if (p.span->stack) {
        stack(p, pen, baseline, out);
        pen += a.width;
        ++k;
        continue;
      }
      // The atoms of one span in a row share one map.
      size_t end = k;
      double width = 0;
      MTextGlyphs g;
      double origin = p.run.glyphs[a.glyph].x;
      for (; end < l.atoms.size() && l.atoms[end].piece == a.piece; ++end) {
        PlacedGlyph glyph = p.run.glyphs[l.atoms[end].glyph];
        glyph.x -= origin;
        g.glyphs.push_back(glyph);
        width += l.atoms[end].width;
      }
      g.toPlane = glyphMap(p, pen, baseline, 1);
      emit(out, std::move(g));
      pen += width;
      k = end;
    }
  }

  void stack(const Piece& p, double x, double baseline, MTextLayout& out) {
    const MTextStack& st = *p.span->stack;
    double s = kStackScale, h = p.sy;
    double up = p.run.advance * s * p.sx, low = p.lower.advance * s * p.sx;
    if (st.kind == u'#') {
      // Upper part raised to the line's top, lower on the baseline, a slash between them.
      emit(out, {p.run.glyphs, glyphMap(p, x, baseline + (1 - s) * h, s)}, true);
      double slash = x + up;
      bar(out, {{slash + 0.05 * h, baseline, 0}, {slash + 0.35 * h, baseline + h, 0}});
      emit(out, {p.lower.glyphs, glyphMap(p, slash + 0.4 * h, baseline, s)}, true);
      return;
    }
    double inner = p.stackWidth - 2 * kStackMargin * h;
    double left = x + kStackMargin * h;
    // Fractions centre their parts; tolerances line them up on the left.
    bool centred = st.kind == u'/';
    double upX = centred ? left + (inner - up) / 2 : left;
    double lowX = centred ? left + (inner - low) / 2 : left;
    double barY = baseline + kBarHeight * h;
    emit(out, {p.run.glyphs, glyphMap(p, upX, barY + kBarGap * h, s)}, true);
    emit(out, {p.lower.glyphs, glyphMap(p, lowX, barY - kBarGap * h - s * h, s)}, true);
    if (st.kind == u'/') bar(out, {{left, barY, 0}, {left + inner, barY, 0}});
  }

  static void bar(MTextLayout& out, const MTextBar& b) {
    out.box.add(b.from);
    out.box.add(b.to);
    out.bars.push_back(b);
  }

  const MText& t_;
  const TextFont& font_;
  double wf_;
  TextMeasurer& m_;
  std::vector<MTextParagraph> paragraphs_;
  std::vector<Piece> pieces_;
};

}  // namespace

MTextLayout layoutMText(const MText& text, const TextFont& font, double styleWidthFactor,
                        TextMeasurer& measurer) {
  return MTextLayouter(text, font, styleWidthFactor, measurer).run();
}

}  // namespace vel::host
