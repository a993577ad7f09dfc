// The command line's picture box: the kernel paints its progress bar into one row of character
// cells, and the row is redrawn in place on the terminal.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "vel/controls.h"

namespace vel::app {

// How cells that differ from the back colour (the bar) are shown.
enum class BarStyle {
  kReverseVideo,  // for a terminal: such cells in reverse video, text in them too
  kPlainText,     // for a pipe or a log: such cells as '#' unless text is there, the rest blank
};

// Reverse video when `fd` is a terminal that understands escape sequences, plain text otherwise.
BarStyle barStyleFor(int fd);

// Writes "\r" and the line (UTF-8), then clears what a longer line before it left behind: with
// an escape sequence on a terminal, with blanks elsewhere. `shownColumns` holds the display
// columns of the line shown last, 0 at the start of a line.
void rewriteLine(std::ostream& out, const std::string& utf8, BarStyle style,
                 std::size_t& shownColumns);

// Units are character cells: one row, `columns` wide, between a "[" and "]" that are its border
// (Width is columns + 2). Each cell keeps its colour and any character with the colour of its ink,
// so every draw mode combines exactly as on a screen; only the showing is reduced to "back colour
// or not". Characters take the cells Unicode gives them (displayColumns): wide ones two.
class TerminalPicture : public PictureBox {
 public:
  // Fewer than one column is runtime error 5.
  TerminalPicture(int columns, std::ostream& out, BarStyle style);

  VBool AutoRedraw() override { return autoRedraw_; }
  void SetAutoRedraw(VBool on) override { autoRedraw_ = on; }
  Long ForeColor() override { return foreColor_; }
  void SetForeColor(Long colour) override;
  Long BackColor() override { return backColor_; }
  void SetBackColor(Long colour) override;
  Integer DrawMode() override { return drawMode_; }
  void SetDrawMode(Integer mode) override;

  Single TextWidth(const Text& text) override;   // display columns of the widest line
  Single TextHeight(const Text& text) override;  // one per line
  Single Width() override { return static_cast<Single>(cells_.size() + 2); }
  Single Height() override { return 1; }
  Single ScaleWidth() override { return static_cast<Single>(cells_.size()); }
  Single ScaleHeight() override { return 1; }

  // Covers the cells from the first corner up to, not including, the second, corners rounded to
  // whole cells: a bar at 0% covers none and one at 100% all.
  void FillBox(Single x1, Single y1, Single x2, Single y2, Long colour) override;
  Single CurrentX() override { return currentX_; }
  void SetCurrentX(Single x) override { currentX_ = x; }
  Single CurrentY() override { return currentY_; }
  void SetCurrentY(Single y) override { currentY_ = y; }
  // Only text on row 0 shows; control characters take no cell, since on a terminal they would
  // move the cursor and spoil the redrawing in place.
  void Print(const Text& text) override;
  // Writes "\r" and the line, then clears what a longer earlier line left behind.
  void Refresh() override;

  // The row with its border and any suffix, in UTF-8.
  std::string render() const;
  // Text shown after the bar, one blank apart (the time left, say); UTF-8.
  void setSuffix(const std::string& utf8);

 private:
  struct Cell {
    char32_t ch = 0;    // 0: no character
    bool tail = false;  // the right half of the wide character in the cell before
    std::uint32_t paper = 0;
    std::uint32_t ink = 0;
  };

  void blankHalvesAt(std::size_t i);
  void put(long column, char32_t ch, int width, std::uint32_t ink);

  std::ostream& out_;
  BarStyle style_;
  std::vector<Cell> cells_;
  Text suffix_;
  std::size_t shownWidth_ = 0;  // display columns of the last line written
  VBool autoRedraw_ = kFalse;
  Long foreColor_ = static_cast<Long>(0x80000012u);  // button text
  Long backColor_ = kButtonFaceColour;
  Integer drawMode_ = draw_mode::kCopyPen;
  Single currentX_ = 0;
  Single currentY_ = 0;
};

}  // namespace vel::app
