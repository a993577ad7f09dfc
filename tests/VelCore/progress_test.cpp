// The progress bar, its time texts and the merge notice, painted on the real surfaces: the
// raster picture (pixels) and the command line's character row (text).
#include <sstream>

#include "VelMain/terminal/terminal_picture.h"
#include "kernel_fixture.h"
#include "vel/platform/clock.h"
#include "vel/platform/raster_picture.h"

namespace vel::testing {
namespace {

using core::PictureBoxRef;

// These are plain Long values, compared directly with what RasterPicture::pixel returns.
constexpr Long kBlue = 0xFF0000, kWhiteColour = 0xFFFFFF;

// Hours are not limited to two digits or wrapped at a day: 360000 s is 100 h. For 3725 s, 3725 /
// 3600 = 1 h, then the remaining 125 s give 2 min 5 s.
TEST(TimeConvert, HoursMinutesSeconds) {
  struct Case {
    Long seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"},    {59, "00:00:59"},      {3600, "01:00:00"},
               {3725, "01:02:05"}, {360000, "100:00:00"}, {86399, "23:59:59"}};
  for (const Case& c : cases) EXPECT_EQ(TimeConvert(c.seconds), c.text) << c.seconds;
}

// The percentage shown, read off the command line's bar.
std::string shown(Single fraction, const Variant* extremes) {
  // The bar is drawn as plain text in a 20-column terminal picture. From the first '%' the
  // function walks back over digits, so a row ending in "13%" yields "13%".
  std::ostringstream sink;
  auto picture = std::make_shared<app::TerminalPicture>(20, sink, app::BarStyle::kPlainText);
  PictureBoxRef ref = picture;
  DrawProcEx(ref, fraction, kBlue, extremes);
  std::string line = picture->render();
  auto end = line.find('%');
  auto start = line.find_last_not_of("0123456789", end - 1) + 1;
  return line.substr(start, end - start + 1);
}

// Without the flag the percentage rounds half up, so 0.4 % shows 0 % and 99.6 % shows 100 %, while
// 12.5 % shows 13 %. With the flag set to false, 0.004 shows 1 % and 0.996 shows 99 %, so the bar
// never reads 0 % or 100 % in those cases. With the flag true, 50 % stays 50 %.
TEST(DrawProcEx, PercentHalfUpAndTheExtremesFlag) {
  Variant no(BoolValue{kFalse}), yes(BoolValue{kTrue});
  struct Case {
    Single fraction;
    const Variant* extremes;
    const char* text;
  } cases[] = {
      {0.004f, nullptr, "0%"}, {0.004f, &no, "1%"},      {0.996f, nullptr, "100%"},
      {0.996f, &no, "99%"},    {0.125f, nullptr, "13%"}, {0.5f, &yes, "50%"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.fraction, c.extremes), c.text) << c.fraction;
}

TEST(DrawProcEx, NoPictureIsNoFailure) {
  PictureBoxRef none;
  // Without a picture to draw on, the call returns and records no error.
  DrawProcEx(none, 0.5f, 0, nullptr);
  AnsiText description;
  EXPECT_EQ(VelLastError(description), 0);
}

// The fixture uses a 200 x 20 raster bar and a label wrapped in a Variant, as Progress takes it.
// It starts the run at a fixed time, and at() pins the clock.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture = std::make_shared<RasterPicture>(200, 20);
    bar = picture;
    label = std::make_shared<MemoryLabel>();
    labelValue = Variant(ObjectRef(label));
    start = dateFromParts(2026, 12, 12, 10, 0, 0);
  }
  // Puts the real clock back, so a pinned time does not leak into later tests.
  void TearDown() override { setClockSource(nullptr); }
  // Pins the clock on the start's day at 10:minute:second; at(1, 0) is one minute after the start.
  void at(int minute, int second) {
    Date now = dateFromParts(2026, 12, 12, 10, minute, second);
    setClockSource([now] { return now; });
  }

  std::shared_ptr<RasterPicture> picture;
  PictureBoxRef bar;
  std::shared_ptr<MemoryLabel> label;
  Variant labelValue;
  Date start;
};

// One item in 60 s gives a rate of 60 s per item, so the two left take 120 s. The bar's blue ends
// between columns 64 and 68, near a third of the 200 columns.
TEST_F(ProgressTest, OneOfThreeAfterAMinuteLeavesTwoMinutes) {
  at(1, 0);
  Progress(bar, labelValue, 1, 3, Variant(start));
  EXPECT_EQ(label->Caption(), u"00:02:00");
  // 33 % of the 200 pixels is blue, the rest white (away from the centred text).
  EXPECT_EQ(picture->pixel(5, 2), kBlue);
  EXPECT_EQ(picture->pixel(64, 2), kBlue);
  EXPECT_EQ(picture->pixel(68, 2), kWhiteColour);
  EXPECT_EQ(picture->pixel(190, 2), kWhiteColour);
}

// With nothing done there is no rate to project from, so the time left reads zero and no column is
// blue.
TEST_F(ProgressTest, NothingDoneShowsNoBarAndNoTimeLeft) {
  at(5, 0);
  Progress(bar, labelValue, 0, 3, Variant(start));
  EXPECT_EQ(label->Caption(), u"00:00:00");
  EXPECT_EQ(picture->pixel(5, 2), kWhiteColour);
}

// With a total of zero the call changes neither the bar nor the label.
TEST_F(ProgressTest, ZeroTotalPaintsNothingAndKeepsTheLabel) {
  label->SetCaption(u"kept");
  Long before = picture->pixel(5, 2);
  Progress(bar, labelValue, 1, 0, Variant(start));
  EXPECT_EQ(label->Caption(), u"kept");
  EXPECT_EQ(picture->pixel(5, 2), before);
}

// Two of four paints half the bar before the missing label is reported, so column 5 is blue and an
// error is still recorded.
TEST_F(ProgressTest, AMissingLabelGoesToTheCallerAfterTheBarIsPainted) {
  at(1, 0);
  Variant nothing;
  Progress(bar, nothing, 2, 4, Variant(start));
  AnsiText description;
  EXPECT_NE(VelLastError(description), 0);
  EXPECT_EQ(picture->pixel(5, 2), kBlue);
}

}  // namespace
}  // namespace vel::testing
