// The command line's progress bar: the kernel's painting calls turned into one line of cells, as
// a terminal and as a log show it.
#include "VelMain/terminal/terminal_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

#include "VelMain/terminal/progress_view.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::app {
namespace {

constexpr Long kBlue = 0xFF0000;
constexpr Long kWhite = 0xFFFFFF;
const std::string kOn = "\x1b[7m";
const std::string kOff = "\x1b[0m";

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}
std::string hashes(int n) {
  return std::string(static_cast<std::size_t>(n), '#');
}

// The kernel's own painting of a progress bar, through its export.
void paintBar(PictureBox& p, int percent) {
  core::PictureBoxRef picture(&p, [](PictureBox*) {});
  DrawProcEx(picture, static_cast<Single>(percent) / 100, kBlue, nullptr);
}

// The kernel's notice while the PDF files are joined, centred on button face.
const Text kNotice = u"正在合并PDF文件，请稍候...";
void paintNotice(PictureBox& p) {
  p.SetBackColor(kButtonFaceColour);
  p.SetDrawMode(draw_mode::kCopyPen);
  p.FillBox(0, 0, p.ScaleWidth(), p.ScaleHeight(), p.BackColor());
  p.SetCurrentX(std::round(p.Width() / 2 - p.TextWidth(kNotice) / 2));
  p.SetCurrentY(std::round(p.Height() / 2 - p.TextHeight(kNotice) / 2));
  p.Print(kNotice);
  p.Refresh();
}

TEST(TerminalPictureTest, BarLinesAtEachStageInBothStyles) {
  // 20 columns: the percentage starts in column 10 (9 for "100%"), the bar covers
  // round(20 * percent / 100) columns.
  struct Case {
    int percent;
    std::string plain, reversed;
  } cases[] = {
      {0, "[" + blanks(10) + "0%" + blanks(8) + "]", "[" + blanks(10) + "0%" + blanks(8) + "]"},
      {37, "[" + hashes(7) + blanks(3) + "37%" + blanks(7) + "]",
       "[" + kOn + blanks(7) + kOff + blanks(3) + "37%" + blanks(7) + "]"},
      {55, "[" + hashes(10) + "55%" + blanks(7) + "]",
       "[" + kOn + blanks(10) + "5" + kOff + "5%" + blanks(7) + "]"},
      {100, "[" + hashes(9) + "100%" + hashes(7) + "]",
       "[" + kOn + blanks(9) + "100%" + blanks(7) + kOff + "]"},
  };
  for (const Case& c : cases) {
    std::ostringstream plainOut, reversedOut;
    TerminalPicture plain(20, plainOut, BarStyle::kPlainText);
    TerminalPicture reversed(20, reversedOut, BarStyle::kReverseVideo);
    EXPECT_EQ(plain.Width(), 22);
    EXPECT_EQ(plain.Height(), 1);
    paintBar(plain, c.percent);
    paintBar(reversed, c.percent);
    EXPECT_EQ(plain.render(), c.plain) << c.percent << "%";
    EXPECT_EQ(reversed.render(), c.reversed) << c.percent << "%";
    EXPECT_EQ(plainOut.str(), "\r" + c.plain) << c.percent << "%";
    EXPECT_EQ(reversedOut.str(), "\r" + c.reversed + "\x1b[K") << c.percent << "%";
  }
}

TEST(TerminalPictureTest, NoticeReplacesTheBarCentredInDisplayColumns) {
  std::ostringstream out;
  TerminalPicture p(40, out, BarStyle::kPlainText);
  EXPECT_EQ(p.TextWidth(kNotice), 26);  // eight ideographs and a fullwidth comma take two each
  EXPECT_EQ(p.TextHeight(kNotice), 1);
  paintBar(p, 64);
  paintNotice(p);
  EXPECT_EQ(p.BackColor(), kButtonFaceColour);
  EXPECT_EQ(p.render(), "[" + blanks(8) + "正在合并PDF文件，请稍候..." + blanks(6) + "]");

  std::ostringstream terminalOut;
  TerminalPicture terminal(40, terminalOut, BarStyle::kReverseVideo);
  paintBar(terminal, 64);
  paintNotice(terminal);
  EXPECT_EQ(terminal.render(), p.render());  // nothing stands out from the back colour
}

TEST(TerminalPictureTest, RefreshRedrawsInPlaceAndClearsWhatAShorterLineLeaves) {
  std::ostringstream out;
  TerminalPicture p(6, out, BarStyle::kPlainText);
  p.SetBackColor(kWhite);
  p.setSuffix("剩余 00:01:23");
  p.Refresh();
  EXPECT_EQ(out.str(), "\r[      ] 剩余 00:01:23");
  out.str("");
  p.setSuffix("");
  p.Refresh();
  EXPECT_EQ(out.str(), "\r[      ]" + blanks(14));  // a blank, then 13 columns of time left
  out.str("");
  p.Refresh();
  EXPECT_EQ(out.str(), "\r[      ]");
}

TEST(TerminalPictureTest, DrawModesCombineCellColoursAsOnAScreen) {
  std::ostringstream out;
  TerminalPicture p(10, out, BarStyle::kPlainText);
  paintBar(p, 40);
  const std::string before = p.render();
  // The kernel centres "40%" at 12 / 2 - 3 / 2 = 4.5, rounded half to even: right after the bar.
  EXPECT_EQ(before, "[####40%   ]");
  p.SetDrawMode(draw_mode::kNotXorPen);
  p.FillBox(0, 0, 10, 1, kWhite);
  EXPECT_EQ(p.render(), before);
  p.FillBox(0, 0, 10, 1, kBlue);
  EXPECT_EQ(p.render(), "[    40%###]");  // every cell swapped, the text still readable
  p.FillBox(0, 0, 10, 1, kBlue);
  EXPECT_EQ(p.render(), before);

  p.SetDrawMode(draw_mode::kInvert);  // white turns black, which stands out too
  p.FillBox(8, 0, 10, 1, kBlue);
  EXPECT_EQ(p.render(), before.substr(0, 9) + "##]");
  p.SetDrawMode(draw_mode::kCopyPen);  // a box painted over text hides it
  p.FillBox(0, 0, 10, 1, kWhite);
  EXPECT_EQ(p.render(), "[" + blanks(10) + "]");
  // Text in the colour of the cells under it is as invisible as on a screen.
  p.FillBox(0, 0, 3, 1, kBlue);
  p.SetForeColor(kBlue);
  p.SetCurrentX(0);
  p.SetCurrentY(0);
  p.Print(u"abcd");
  EXPECT_EQ(p.render(), "[###d      ]");
}

TEST(TerminalPictureTest, WideCharactersTakeTwoCellsAndNeverShowHalf) {
  std::ostringstream out;
  TerminalPicture p(6, out, BarStyle::kPlainText);
  p.SetBackColor(kWhite);
  p.SetForeColor(0);
  p.Print(u"正在合并");  // only two fit whole
  EXPECT_EQ(p.render(), "[正在合]");
  EXPECT_EQ(p.CurrentX(), 0);
  EXPECT_EQ(p.CurrentY(), 1);
  p.SetCurrentY(0);
  p.SetCurrentX(1);
  p.Print(u"A");  // lands on the right half of 正, which goes
  EXPECT_EQ(p.render(), "[ A在合]");
  p.SetCurrentX(5);
  p.SetCurrentY(0);
  p.Print(u"ok");  // on the right half of 合; the second letter is past the edge
  EXPECT_EQ(p.render(), "[ A在 o]");
  p.SetDrawMode(draw_mode::kCopyPen);
  p.FillBox(2, 0, 3, 1, kBlue);  // the left half of 在 is painted over: all of it goes
  EXPECT_EQ(p.render(), "[ A#  o]");
  p.SetCurrentX(-1);
  p.SetCurrentY(0);
  p.Print(u"文件\t\x1b[2J");  // starts off the left edge; controls take no cell
  EXPECT_EQ(p.render(), "[ 件[2J]");
  EXPECT_EQ(p.TextWidth(u"文件\t"), 4);
  EXPECT_EQ(p.TextWidth(u"𠀀"), 2);  // beyond the basic plane, from a surrogate pair
  EXPECT_EQ(p.TextHeight(u"a\r\nb\nc"), 3);
}

TEST(TerminalPictureTest, RefusesWhatNoPictureBoxCanDo) {
  std::ostringstream out;
  TerminalPicture p(10, out, BarStyle::kReverseVideo);
  for (Integer mode : {0, 17, -3}) {
    try {
      p.SetDrawMode(mode);
      ADD_FAILURE() << "mode " << mode << " accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), err::kInvalidCall);
    }
  }
  EXPECT_EQ(p.DrawMode(), draw_mode::kCopyPen);
  EXPECT_THROW(p.SetForeColor(0x01000000), Failure);
  EXPECT_THROW(p.SetBackColor(static_cast<Long>(0x80000077u)), Failure);
  EXPECT_THROW(p.FillBox(0, 0, std::nanf(""), 1, kBlue), Failure);
  p.SetCurrentX(std::numeric_limits<Single>::infinity());
  EXPECT_THROW(p.Print(u"x"), Failure);
  EXPECT_THROW(TerminalPicture(0, out, BarStyle::kPlainText), Failure);

  // A log file is no terminal.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(barStyleFor(fileno(file)), BarStyle::kPlainText);
  std::fclose(file);
}

// A shorter line after a longer one is padded by display columns, so wide characters before it
// leave no half cells behind; an escape sequence clears the rest on a terminal.
TEST(RewriteLine, ClearsWhatTheLineBeforeLeftByDisplayColumns) {
  std::ostringstream out;
  std::size_t shown = 0;
  rewriteLine(out, "图号 1/2", BarStyle::kPlainText, shown);
  EXPECT_EQ(shown, 8u);
  rewriteLine(out, "ab", BarStyle::kPlainText, shown);
  EXPECT_EQ(out.str(), "\r图号 1/2\rab" + blanks(6));
  std::ostringstream terminal;
  rewriteLine(terminal, "ab", BarStyle::kReverseVideo, shown);
  EXPECT_EQ(terminal.str(), "\rab\x1b[K");
}

// The line of a run in workers as a log shows it: the batch bar by drawings done, counts, time;
// ended once before a message, never when nothing was drawn.
TEST(ProgressViewTest, WorkersLineAndItsEnd) {
  std::ostringstream err;
  ProgressView view(err, true, BarStyle::kPlainText, 20);
  view.redrawWorkers(2, 2, 4);
  EXPECT_EQ(err.str(), "\rall [" + hashes(10) + "50%" + blanks(7) + "] 2 of 4 drawings  elapsed " +
                           TimeConvert(0) + " ");
  view.endLine();
  view.endLine();
  EXPECT_EQ(err.str().back(), '\n');
  EXPECT_EQ(err.str().find('\n'), err.str().size() - 1);

  std::ostringstream quiet;
  ProgressView hidden(quiet, false, BarStyle::kPlainText);
  hidden.redrawWorkers(1, 1, 2);
  hidden.redrawRun();
  hidden.endLine();
  EXPECT_TRUE(quiet.str().empty());
  EXPECT_FALSE(hidden.drawingBar);
}

}  // namespace
}  // namespace vel::app
