#include "vel/platform/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace vel {
namespace {

constexpr double kSecondsPerDay = 86400.0;

std::mutex sourceMutex;
std::function<Date()>& clockSource() {
  static std::function<Date()> source;
  return source;
}

// Days on a continuous line from 1899-12-30: the serial's whole days plus its unsigned fraction.
double linearDays(double serial) {
  double whole = std::trunc(serial);
  return whole + std::fabs(serial - whole);
}

double serialFromLinear(double days) {
  if (days >= 0) return days;
  double whole = std::floor(days);
  double fraction = days - whole;
  return fraction == 0 ? whole : whole - fraction;
}

Date systemNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return dateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec);
}

}  // namespace

Date nowAsDate() {
  std::function<Date()> source;
  {
    std::lock_guard lock(sourceMutex);
    source = clockSource();
  }
  return source ? source() : systemNow();
}

void setClockSource(std::function<Date()> source) {
  std::lock_guard lock(sourceMutex);
  clockSource() = std::move(source);
}

Date dateFromParts(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  // Month overflow is folded into the year so that year_month_day stays a valid calendar date;
  // day, hour, minute and second overflow carry over as plain day counts.
  int monthIndex = month - 1;
  int yearCarry = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
  monthIndex -= yearCarry * 12;
  sys_days first = sys_days{std::chrono::year{year + yearCarry} /
                            std::chrono::month{static_cast<unsigned>(monthIndex + 1)} / 1};
  constexpr sys_days epoch = sys_days{std::chrono::year{1899} / December / 30};
  double days = static_cast<double>((first - epoch).count()) + (day - 1);
  double seconds = static_cast<double>(hour) * 3600 + static_cast<double>(minute) * 60 + second;
  return Date{serialFromLinear(days + seconds / kSecondsPerDay)};
}

std::int64_t wholeSecondsBetween(const Date& from, const Date& to) {
  auto second = [](const Date& d) {
    double s = std::floor(linearDays(d.serial) * kSecondsPerDay + 0.5);
    // Far beyond any calendar the runtime knows; refused rather than wrapped.
    if (!(std::fabs(s) < 1e15)) throw Failure(err::kOverflow);
    return static_cast<std::int64_t>(s);
  };
  return second(to) - second(from);
}

}  // namespace vel
