#include "platform/dates.h"

#include <cstdio>
#include <ctime>

namespace lt {

int64_t DayOfDate(int year, int month, int day) {
    // Days from civil: the year begins in March, so the leap day ends it.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string DateOfDay(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[80];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                  static_cast<long long>(d));
    return text;
}

int64_t DayOfTime(int64_t seconds) { return (seconds >= 0 ? seconds : seconds - 86399) / 86400; }

namespace {

// The number written in `count` digits from `at`, or -1 where one is not a digit.
int Digits(const std::string& text, size_t at, size_t count) {
    int n = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

}  // namespace

// Read by hand rather than with sscanf, which would bring a whole scanner into the web program
// for this one date. Only the form DateOfDay writes is a date: a four-digit year (a year before
// 1 as a minus and three digits), the month and the day in two digits each.
std::optional<int64_t> DayOfDateText(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const bool minus = text[0] == '-';
    const int year = minus ? Digits(text, 1, 3) : Digits(text, 0, 4);
    const int m = Digits(text, 5, 2);
    const int d = Digits(text, 8, 2);
    if (year < 0) return std::nullopt;
    const int y = minus ? -year : year;
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const int64_t day = DayOfDate(y, m, d);
    if (DateOfDay(day) != text) return std::nullopt;  // the 30th of February, say
    return day;
}

int64_t Today() { return DayOfTime(static_cast<int64_t>(std::time(nullptr))); }

}  // namespace lt
