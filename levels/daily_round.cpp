/*
 * Works out a day's level and seed by calculation alone, so nothing has to be stored from one day
 * to the next. DailyLevelKey replays the draws of every day since the first up to the one asked
 * for; Daily then takes that level and plays whole rounds with the strong white, one candidate
 * seed after another. The first seed that white wins ends the search, otherwise the best of the
 * others is kept.
 */
#include "levels/daily_round.h"

#include <algorithm>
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

std::string DailyLevelKey(int64_t day, const std::vector<LevelData>& levels) {
    const std::vector<std::string> keys = DailyKeys(levels);
    if (keys.empty()) return "";
    day = std::max(day, kFirstDailyDay);
    // The days are drawn one after another from the first: each keeps away from the 29 before.
    std::vector<size_t> recent;  // the last days' levels, oldest first
    size_t chosen = 0;
    // Capped at one less than the number of keys, so that a draw has at least one level open. With
    // 5 keys the window is 4, and once it is full a single level is left each day.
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
        // The step of 64 a day is wider than the 32 tries, so no two days hash the same number:
        // day 20819 uses 1332416 to 1332447, day 20820 starts at 1332480.
        const auto seed = static_cast<uint32_t>(Mix(static_cast<uint64_t>(daily.day) * 64 + static_cast<uint64_t>(attempt)) >> 32);
        const Outcome result = PlayRound(played, seed, chooser).result;
        if (result == Outcome::White) {
            daily.seed = seed;
            daily.strong = result;
            return daily;
        }
        // The first try fills this, so it is set after the loop. A draw replaces a loss but not an
        // earlier draw: loss, draw, draw keeps the second try.
        if (!fallback || (result == Outcome::Draw && fallback->second != Outcome::Draw)) fallback = {seed, result};
    }
    daily.seed = fallback->first;
    daily.strong = fallback->second;
    return daily;
}

}  // namespace lt
