// The caller's user-interface controls that the kernel reaches by member: list boxes for the
// drawing list and the attribute list, picture boxes and labels for progress. Items and captions
// are Unicode, as the controls hold them.
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

#include "vel/automation.h"

namespace vel {

class VEL_API ListBox : public Object {
 public:
  virtual Long ListCount() = 0;
  virtual Text List(Long index) = 0;  // 0-based; runtime error 5 outside 0 .. ListCount-1
  virtual void AddItem(const Text& item) = 0;
  virtual void Clear() = 0;
};

// A list box without a window, for the command line and for tests.
class MemoryListBox : public ListBox {
 public:
  Long ListCount() override { return static_cast<Long>(items_.size()); }
  Text List(Long index) override {
    if (index < 0 || index >= ListCount()) throw Failure(err::kInvalidCall);
    return items_[static_cast<std::size_t>(index)];
  }
  void AddItem(const Text& item) override { items_.push_back(item); }
  void Clear() override { items_.clear(); }
  const std::vector<Text>& items() const { return items_; }

 private:
  std::vector<Text> items_;
};

// --- Progress display: a picture box the kernel paints a bar into, and a label for a time ------

// Colours are 0x00BBGGRR; a value with the high bit set names a system colour by its index in the
// low byte (0x8000000F is the face of buttons).
inline constexpr Long kSystemColourFlag = static_cast<Long>(0x80000000u);
inline constexpr Long kButtonFaceColour = static_cast<Long>(0x8000000Fu);

// Raster modes of later filled boxes, the platform's binary raster operations 1 to 16.
namespace draw_mode {
inline constexpr Integer kBlack = 1;
inline constexpr Integer kNotMergePen = 2;
inline constexpr Integer kMaskNotPen = 3;
inline constexpr Integer kNotCopyPen = 4;
inline constexpr Integer kMaskPenNot = 5;
inline constexpr Integer kInvert = 6;
inline constexpr Integer kXorPen = 7;
inline constexpr Integer kNotMaskPen = 8;
inline constexpr Integer kMaskPen = 9;
inline constexpr Integer kNotXorPen = 10;  // the inverse of pen XOR picture
inline constexpr Integer kNop = 11;
inline constexpr Integer kMergeNotPen = 12;
inline constexpr Integer kCopyPen = 13;
inline constexpr Integer kMergePenNot = 14;
inline constexpr Integer kMergePen = 15;
inline constexpr Integer kWhite = 16;
}  // namespace draw_mode

// The 0x00BBGGRR a colour shows as: itself, or for a system colour the platform's default for
// that index (the face of buttons is 0xF0F0F0). Anything else is runtime error 5, so that a stray
// value is caught where it is set rather than drawn as some unexpected colour.
inline Long colourValue(Long colour) {
  static constexpr Long kSystemColours[] = {
      0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
      0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
      0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
      0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0};
  if (colour >= 0 && colour <= 0xFFFFFF) return colour;
  const Long index = colour & 0x7FFFFFFF;
  if ((colour & kSystemColourFlag) && index < static_cast<Long>(std::size(kSystemColours)))
    return kSystemColours[index];
  throw Failure(err::kInvalidCall);
}

// A filled box's colour `pen` over `picture` under draw mode `mode`, per bit of the three
// channels. The platform numbers its binary raster operations so that mode - 1 is the truth table:
// bit 3 gives the result where pen and picture are both set, bit 2 pen alone, bit 1 picture
// alone, bit 0 neither (13, copy pen, is 1100; 10, not XOR pen, is 1001).
inline Long combineByDrawMode(Integer mode, Long pen, Long picture) {
  if (mode < draw_mode::kBlack || mode > draw_mode::kWhite) throw Failure(err::kInvalidCall);
  const unsigned table = static_cast<unsigned>(mode - 1);
  const auto p = static_cast<std::uint32_t>(pen), d = static_cast<std::uint32_t>(picture);
  std::uint32_t r = 0;
  if (table & 8) r |= p & d;
  if (table & 4) r |= p & ~d;
  if (table & 2) r |= ~p & d;
  if (table & 1) r |= ~p & ~d;
  return static_cast<Long>(r & 0xFFFFFF);
}

// Sizes and positions are in the picture's own units, which each surface chooses (pixels,
// character cells). Width/Height measure the control with its border, ScaleWidth/ScaleHeight the
// area drawn in. A surface refuses what it cannot do with a Failure.
class VEL_API PictureBox : public Object {
 public:
  virtual VBool AutoRedraw() = 0;
  virtual void SetAutoRedraw(VBool on) = 0;
  virtual Long ForeColor() = 0;
  virtual void SetForeColor(Long colour) = 0;
  virtual Long BackColor() = 0;
  virtual void SetBackColor(Long colour) = 0;  // also clears the picture to that colour
  virtual Integer DrawMode() = 0;
  virtual void SetDrawMode(Integer mode) = 0;  // 1 to 16; other values are refused

  virtual Single TextWidth(const Text& text) = 0;
  virtual Single TextHeight(const Text& text) = 0;
  virtual Single Width() = 0;
  virtual Single Height() = 0;
  virtual Single ScaleWidth() = 0;
  virtual Single ScaleHeight() = 0;

  // A filled box between two corners in `colour`, combined with the picture by DrawMode.
  virtual void FillBox(Single x1, Single y1, Single x2, Single y2, Long colour) = 0;
  virtual Single CurrentX() = 0;
  virtual void SetCurrentX(Single x) = 0;
  virtual Single CurrentY() = 0;
  virtual void SetCurrentY(Single y) = 0;
  // Text in ForeColor with its top left at the current position, over what is there (text is not
  // combined by DrawMode); the position then moves to the start of the next line.
  virtual void Print(const Text& text) = 0;
  virtual void Refresh() = 0;
};

class VEL_API Label : public Object {
 public:
  virtual Text Caption() = 0;
  virtual void SetCaption(const Text& caption) = 0;
};

// A label without a window, for the command line and for tests.
class MemoryLabel : public Label {
 public:
  Text Caption() override { return caption_; }
  void SetCaption(const Text& caption) override { caption_ = caption; }

 private:
  Text caption_;
};

}  // namespace vel
