/*
 * A single row of Cells holds a paper colour, an ink colour and an optional character. FillBox and
 * Print change the cells through combineByDrawMode and put, while blankHalvesAt keeps wide
 * characters whole. render reduces the row to a bracketed UTF-8 line whose marked cells are those
 * whose paper differs from the back colour. Refresh and rewriteLine then write that line over the
 * previous one after a carriage return. Positions arrive as Singles and are rounded to cells; with
 * only one row, anything off row 0 is dropped.
 */
#include "VelMain/terminal/terminal_picture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "vel/platform/text.h"

namespace vel::app {
namespace {

// Encodes one code point in UTF-16: below 0x10000 as itself, else as a surrogate pair; U+1F600
// gives 0xD83D then 0xDE00.
void append(Text& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

// Splits at each '\n' and drops one '\r' before it. Text without a newline is one line, and a
// trailing newline adds an empty line, so "a\n" counts as two lines.
std::vector<std::u32string> lines(const Text& text) {
  std::vector<std::u32string> out;
  for (std::u16string_view rest = text;;) {
    const std::size_t end = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    out.push_back(codePoints(line));
    if (end == std::u16string_view::npos) return out;
    rest.remove_prefix(end + 1);
  }
}

std::size_t columnsOf(const std::u32string& line) {
  std::size_t n = 0;
  for (char32_t c : line) n += static_cast<std::size_t>(displayColumns(c));
  return n;
}

// A position as a whole cell; far-off positions are clamped so that they stay far off.
long cellOf(Single v) {
  // NaN or infinity fails with kInvalidCall; clamping to ±1e6 keeps lround inside the range of
  // long.
  if (!std::isfinite(v)) throw Failure(err::kInvalidCall);
  return std::lround(std::clamp(static_cast<double>(v), -1e6, 1e6));
}

// Rows are clamped with a limit of 1, so any y at or beyond 1 is the bottom edge.
long edgeOf(Single v, std::size_t limit) {
  return std::clamp(cellOf(v), 0L, static_cast<long>(limit));
}

// Modes whose result ignores the picture paint over any character there, as a box on a screen
// hides the text under it.
bool coversText(Integer mode) {
  // Every other mode combines the pen with what is already there, so the characters stay.
  return mode == draw_mode::kBlack || mode == draw_mode::kNotCopyPen ||
         mode == draw_mode::kCopyPen || mode == draw_mode::kWhite;
}

}  // namespace

BarStyle barStyleFor(int fd) {
  const char* term = std::getenv("TERM");
  // An unset TERM still counts as capable; only "dumb" or a non-terminal gets plain text.
  return ::isatty(fd) && !(term && std::strcmp(term, "dumb") == 0) ? BarStyle::kReverseVideo
                                                                   : BarStyle::kPlainText;
}

TerminalPicture::TerminalPicture(int columns, std::ostream& out, BarStyle style)
    : out_(out), style_(style) {
  // The check comes before any cell exists, so a failed construction allocates nothing.
  if (columns < 1) throw Failure(err::kInvalidCall);
  cells_.resize(static_cast<std::size_t>(columns));
  // Starts every cell at the back colour, so a new bar is empty.
  SetBackColor(backColor_);
}

void TerminalPicture::SetForeColor(Long colour) {
  // The returned value is discarded; only colourValue's own checks run before the colour is kept.
  colourValue(colour);
  foreColor_ = colour;
}

void TerminalPicture::SetBackColor(Long colour) {
  const auto value = static_cast<std::uint32_t>(colourValue(colour));
  backColor_ = colour;
  // Changing the back colour wipes every cell, characters included, to paper and ink of that
  // colour.
  std::fill(cells_.begin(), cells_.end(), Cell{0, false, value, value});
}

void TerminalPicture::SetDrawMode(Integer mode) {
  // Only modes from kBlack to kWhite inclusive are kept.
  if (mode < draw_mode::kBlack || mode > draw_mode::kWhite) throw Failure(err::kInvalidCall);
  drawMode_ = mode;
}

Single TerminalPicture::TextWidth(const Text& text) {
  std::size_t widest = 0;
  for (const std::u32string& line : lines(text)) widest = std::max(widest, columnsOf(line));
  return static_cast<Single>(widest);
}

Single TerminalPicture::TextHeight(const Text& text) {
  return static_cast<Single>(lines(text).size());
}

// Before a cell changes, the other half of a wide character it holds a half of goes blank, so
// that no half character is ever shown and the columns stay aligned.
void TerminalPicture::blankHalvesAt(std::size_t i) {
  Cell& c = cells_[i];
  // A tail cell's lead is always the cell before it, because put sets tail only at column + 1.
  if (c.tail) {
    cells_[i - 1].ch = 0;
    c.tail = false;
  } else if (c.ch && i + 1 < cells_.size() && cells_[i + 1].tail) {
    cells_[i + 1].tail = false;
  }
}

void TerminalPicture::FillBox(Single x1, Single y1, Single x2, Single y2, Long colour) {
  const auto pen = colourValue(colour);
  // x is clamped to 0..columns and y to 0..1, and then swapped if reversed; with 24 columns, x1 0
  // and x2 12.4 covers cells 0 to 11.
  long left = edgeOf(x1, cells_.size()), right = edgeOf(x2, cells_.size());
  long top = edgeOf(y1, 1), bottom = edgeOf(y2, 1);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // A box of zero width or zero height changes nothing.
  if (left == right || top == bottom) return;
  const bool covers = coversText(drawMode_);
  for (auto i = static_cast<std::size_t>(left); i < static_cast<std::size_t>(right); ++i) {
    // A covering mode first removes the cell's character and any other half of it.
    if (covers) {
      blankHalvesAt(i);
      cells_[i].ch = 0;
    }
    Cell& c = cells_[i];
    // Ink is combined with the same pen as paper, so a character left under a combining mode
    // changes with its paper as it would on a screen.
    c.paper = static_cast<std::uint32_t>(combineByDrawMode(drawMode_, pen, Long(c.paper)));
    c.ink = static_cast<std::uint32_t>(combineByDrawMode(drawMode_, pen, Long(c.ink)));
  }
}

// A character that does not fit whole is left out, as the edge of a picture cuts it.
void TerminalPicture::put(long column, char32_t ch, int width, std::uint32_t ink) {
  // A character that starts before column 0 or runs past the right edge is dropped.
  if (column < 0 || column + width > static_cast<long>(cells_.size())) return;
  const auto at = static_cast<std::size_t>(column);
  // Each cell the character will take first loses its share of any wide character already there.
  for (std::size_t i = at; i < at + static_cast<std::size_t>(width); ++i) blankHalvesAt(i);
  cells_[at].ch = ch;
  cells_[at].ink = ink;
  if (width == 2) {
    cells_[at + 1].ch = 0;
    cells_[at + 1].tail = true;
    cells_[at + 1].ink = ink;
  }
}

void TerminalPicture::Print(const Text& text) {
  const auto ink = static_cast<std::uint32_t>(colourValue(foreColor_));
  // Rounded like FillBox's corners; text shows only while row is 0.
  long row = cellOf(currentY_);
  long column = cellOf(currentX_);
  const std::vector<std::u32string> all = lines(text);
  for (const std::u32string& line : all) {
    for (char32_t c : line) {
      const int width = displayColumns(c);
      // Zero-width characters, control characters among them, are skipped without moving the
      // column.
      if (width == 0) continue;
      if (row == 0) put(column, c, width, ink);
      column += width;
    }
    ++row;
    // Each further line starts at column 0, but after the first line row is no longer 0, so
    // nothing more shows.
    column = 0;
  }
  // Leaves the current position at the start of the row below the last line printed.
  currentX_ = 0;
  currentY_ += static_cast<Single>(all.size());
}

std::string TerminalPicture::render() const {
  const auto back = static_cast<std::uint32_t>(colourValue(backColor_));
  Text line = u"[";
  bool reversed = false;
  bool leadShown = false;
  for (const Cell& c : cells_) {
    // The right half of a shown wide character is skipped, since the character already took two
    // columns; a tail whose lead was hidden shows as one filler, so the width stays columns.
    if (c.tail && leadShown) {
      leadShown = false;
      continue;
    }
    const bool marked = c.paper != back;
    if (style_ == BarStyle::kReverseVideo && marked != reversed) {
      // An escape is written only where marking changes, so a run of marked cells costs one pair.
      line += marked ? u"\x1b[7m" : u"\x1b[0m";
      reversed = marked;
    }
    // Ink of the cell's own colour cannot be seen, on a screen or here.
    leadShown = c.ch && c.ink != c.paper;
    // Plain text marks the bar with '#'; unmarked cells, and reverse-video cells without visible
    // ink, are blanks.
    if (leadShown)
      append(line, c.ch);
    else
      line += style_ == BarStyle::kPlainText && marked ? u'#' : u' ';
  }
  // Reverse video is switched off before the closing border.
  if (reversed) line += u"\x1b[0m";
  line += u']';
  if (!suffix_.empty()) line += u' ' + suffix_;
  return toUtf8(line);
}

void TerminalPicture::setSuffix(const std::string& utf8) {
  suffix_ = fromUtf8(utf8);
}

void TerminalPicture::Refresh() {
  rewriteLine(out_, render(), style_, shownWidth_);
}

void rewriteLine(std::ostream& out, const std::string& utf8, BarStyle style,
                 std::size_t& shownColumns) {
  const std::size_t columns = displayColumns(fromUtf8(utf8));
  out << '\r' << utf8;
  // On a terminal, erase-to-end-of-line clears leftovers; otherwise blanks pad them, so a
  // 26-column line after a 30-column one gets 4 blanks.
  if (style == BarStyle::kReverseVideo)
    out << "\x1b[K";
  else if (columns < shownColumns)
    out << std::string(shownColumns - columns, ' ');
  shownColumns = columns;
  // Flushed so each redraw shows at once, without waiting for a newline.
  out.flush();
}

}  // namespace vel::app
