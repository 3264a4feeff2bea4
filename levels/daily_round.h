// The daily round: every UTC day has one level and one seed, the same for every player with
// no server, worked out from the date and the game's levels alone.
//
// The levels of the days: from 2027-01-01 on, each day draws (by a hash of the day) one of the
// levels that none of the 29 days before it had, so no level comes back within 30 days. The
// guided first level is never a daily. The seed of a day: the first of 32 seeds (a hash of the
// day and the try) with which the strong white player (white_search.h) wins the round, so no
// daily is unwinnable; should none of them win, the first that draws, else the first.
// A day before 2027-01-01 (a clock set back) has the daily of 2027-01-01.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_data.h"
#include "levels/round_play.h"
#include "platform/dates.h"

namespace lt {

inline constexpr int64_t kFirstDailyDay = 20819;  // 2027-01-01
inline constexpr int kDailyRepeatDays = 30;
inline constexpr int kDailySeedTries = 32;

struct DailyRound {
    int64_t day = 0;
    std::string date;  // "2027-01-03"
    std::string key;   // the level's key
    uint32_t seed = 0;
    Outcome strong = Outcome::None;  // how the strong white's round with this seed ends
};

// The key of the day's level, among these levels' keys.
std::string DailyLevelKey(int64_t day, const std::vector<LevelData>& levels);

// The day's round; nothing when there is no level to play.
std::optional<DailyRound> Daily(int64_t day, const std::vector<LevelData>& levels);

}  // namespace lt
