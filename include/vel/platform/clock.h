// The moment now and whole seconds between moments, as automation dates: days since 1899-12-30
// in local time, the time of day as the fraction. Before 1899-12-30 the day counts down while
// the fraction still counts the time forward (-1.25 is 1899-12-29 06:00).
#pragma once

#include <cstdint>
#include <functional>

#include "vel/automation.h"

namespace vel {

// Now in local time, to the whole second, as the runtime's Now gives it.
VEL_API Date nowAsDate();

// Replaces where nowAsDate reads the time (tests move time without sleeping); an empty function
// goes back to the system clock.
VEL_API void setClockSource(std::function<Date()> source);

// The date of a local calendar day and time of day; fields out of their range carry over
// (second 60 is the next minute).
VEL_API Date dateFromParts(int year, int month, int day, int hour, int minute, int second);

// Whole seconds from `from` to `to`, each moment taken at its nearest whole second (a date's
// binary fraction seldom lands on one exactly); negative when `to` is earlier. Dates past any
// calendar (beyond about 30 million years, or not numbers) are an overflow failure.
VEL_API std::int64_t wholeSecondsBetween(const Date& from, const Date& to);

}  // namespace vel
