// Automation dates from calendar parts, second counts between them, and the replaceable clock.
#include "vel/platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace vel {
namespace {

TEST(ClockTest, CalendarPartsGiveTheRuntimeSerials) {
  struct Case {
    int y, mo, d, h, mi, s;
    double serial;
    const char* note;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0, "the zero day"},
      {1900, 1, 1, 0, 0, 0, 2.0, ""},
      {2024, 2, 29, 18, 0, 0, 45351.75, "leap day, evening"},
      {1899, 12, 29, 6, 0, 0, -1.25, "before the zero day the fraction still counts forward"},
      {1899, 12, 29, 18, 0, 0, -1.75, ""},
      {2023, 13, 1, 0, 0, 0, 45292.0, "month 13 is January of the next year"},
      {2024, 1, 1, 23, 59, 60, 45293.0, "second 60 carries into the next day"},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(dateFromParts(c.y, c.mo, c.d, c.h, c.mi, c.s).serial, c.serial)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.note;
}

TEST(ClockTest, WholeSecondsCountAcrossDaysAndTheZeroDay) {
  Date start = dateFromParts(2024, 3, 1, 23, 59, 0);
  EXPECT_EQ(wholeSecondsBetween(start, dateFromParts(2024, 3, 2, 0, 1, 0)), 120);
  EXPECT_EQ(wholeSecondsBetween(dateFromParts(2024, 3, 2, 0, 1, 0), start), -120);
  EXPECT_EQ(wholeSecondsBetween(start, start), 0);
  // From 1899-12-29 18:00 (-1.75) to 1899-12-30 06:00 (0.25) is twelve hours, not two days.
  EXPECT_EQ(wholeSecondsBetween(Date{-1.75}, Date{0.25}), 12 * 3600);
  // A serial that falls a hair short of a second still counts as that second.
  Date oneSecondLater{start.serial + 1.0 / 86400 - 1e-12};
  EXPECT_EQ(wholeSecondsBetween(start, oneSecondLater), 1);
  EXPECT_THROW(wholeSecondsBetween(Date{0}, Date{1e300}), Failure);
  EXPECT_THROW(wholeSecondsBetween(Date{std::nan("")}, Date{0}), Failure);
}

TEST(ClockTest, NowIsLocalTimeToTheSecondAndCanBeReplaced) {
  std::time_t before = std::time(nullptr);
  Date now = nowAsDate();
  std::tm local{};
  localtime_r(&before, &local);
  Date expected = dateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, local.tm_sec);
  EXPECT_GE(wholeSecondsBetween(expected, now), 0);
  EXPECT_LE(wholeSecondsBetween(expected, now), 2);
  EXPECT_DOUBLE_EQ(std::round(now.serial * 86400), now.serial * 86400);  // whole seconds

  Date fixed = dateFromParts(2030, 5, 6, 7, 8, 9);
  setClockSource([&] { return fixed; });
  EXPECT_EQ(nowAsDate(), fixed);
  setClockSource({});
  EXPECT_LE(std::abs(wholeSecondsBetween(expected, nowAsDate())), 2);
}

}  // namespace
}  // namespace vel
