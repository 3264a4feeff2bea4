#include "levels/daily_round.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "levels/strong_table.h"
#include "levels/white_search.h"

namespace lt {

namespace {

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The levels a daily may be: the keys in their own order, so that the menu's order does not
// move the days.
std::vector<std::string> DailyKeys(const std::vector<LevelData>& levels) {
    std::vector<std::string> keys;
    for (const LevelData& l : levels) {
        if (l.tutorial != LevelTutorial::FirstLevel) keys.push_back(l.key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

}  // namespace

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

std::optional<int64_t> DayOfDateText(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char rest = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3) return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const int64_t day = DayOfDate(y, m, d);
    if (DateOfDay(day) != text) return std::nullopt;  // the 30th of February, say
    return day;
}

std::string DailyLevelKey(int64_t day, const std::vector<LevelData>& levels) {
    const std::vector<std::string> keys = DailyKeys(levels);
    if (keys.empty()) return "";
    day = std::max(day, kFirstDailyDay);
    // The days are drawn one after another from the first: each keeps away from the 29 before.
    std::vector<size_t> recent;  // the last days' levels, oldest first
    size_t chosen = 0;
    const size_t window = std::min<size_t>(kDailyRepeatDays - 1, keys.size() - 1);
    for (int64_t d = kFirstDailyDay; d <= day; ++d) {
        std::vector<size_t> open;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (std::find(recent.begin(), recent.end(), i) == recent.end()) open.push_back(i);
        }
        chosen = open[Mix(static_cast<uint64_t>(d)) % open.size()];
        recent.push_back(chosen);
        if (recent.size() > window) recent.erase(recent.begin());
    }
    return keys[chosen];
}

std::optional<DailyRound> Daily(int64_t day, const std::vector<LevelData>& levels) {
    const std::string key = DailyLevelKey(day, levels);
    const auto level = std::find_if(levels.begin(), levels.end(), [&](const LevelData& l) { return l.key == key; });
    if (level == levels.end()) return std::nullopt;
    DailyRound daily;
    daily.day = std::max(day, kFirstDailyDay);
    daily.date = DateOfDay(daily.day);
    daily.key = key;
    // Played as the daily plays: recordless, without its tutorial.
    LevelData played = *level;
    played.recordless = true;
    played.tutorial = LevelTutorial::None;
    const StrongTableLoad table = LoadStrongTable(*level);
    WhiteSearch strong(played, table.table ? &*table.table : nullptr);
    const WhiteChooser chooser = [&](const WhiteTurn& turn) { return strong.Choose(turn); };
    std::optional<std::pair<uint32_t, Outcome>> fallback;
    for (int attempt = 0; attempt < kDailySeedTries; ++attempt) {
        const auto seed = static_cast<uint32_t>(Mix(static_cast<uint64_t>(daily.day) * 64 + static_cast<uint64_t>(attempt)) >> 32);
        const Outcome result = PlayRound(played, seed, chooser).result;
        if (result == Outcome::White) {
            daily.seed = seed;
            daily.strong = result;
            return daily;
        }
        if (!fallback || (result == Outcome::Draw && fallback->second != Outcome::Draw)) fallback = {seed, result};
    }
    daily.seed = fallback->first;
    daily.strong = fallback->second;
    return daily;
}

}  // namespace lt
