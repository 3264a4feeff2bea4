// Calendar days: days since 1970-01-01 of a civil date of the proleptic Gregorian calendar,
// and back, as "2027-01-03"; the UTC day of a moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lt {

int64_t DayOfDate(int year, int month, int day);
std::string DateOfDay(int64_t day);
// The UTC day of a time in seconds since 1970-01-01.
int64_t DayOfTime(int64_t seconds);
// Today's UTC day by the system clock.
int64_t Today();
// Reads "YYYY-MM-DD"; nothing for anything else (a month 13, a 30th of February).
std::optional<int64_t> DayOfDateText(const std::string& text);

}  // namespace lt
