/*
 * Holds the fixed achievement table and works out which achievements a counter value or a list of
 * level results has earned. The threshold spans go into the two selection functions, and the ids
 * these give back are what ReportAchievement sends to the engine's game services; the pack check
 * takes the same way out. Nothing here remembers an earlier report, so a repeated call reports
 * again. Ids tie the tables together: each one in the threshold and pack tables also stands in the
 * achievement table.
 */
#include "scoring/achievements.h"

#include <array>
#include <string>
#include <utility>

#include "platform/engine.h"
#include "platform/game_services.h"
#include "platform/log.h"

namespace lt {

namespace {

namespace ids = AchievementIds;

constexpr double kUnlocked = 100.0;

// The size is part of the type: with fewer entries than 16 the rest would hold null ids, and
// AchievementIdList and FindAchievement read every id as a string.
const std::array<Achievement, 16> kAchievements{{
    {ids::achievement_round_100, Word::AchRounds100, Word::AchRounds100How},
    {ids::achievement_round_250, Word::AchRounds250, Word::AchRounds250How},
    {ids::achievement_round_500, Word::AchRounds500, Word::AchRounds500How},
    {ids::achievement_round_1000, Word::AchRounds1000, Word::AchRounds1000How},
    {ids::achievement_10_levels, Word::AchLevels10, Word::AchLevels10How},
    {ids::achievement_25_levels, Word::AchLevels25, Word::AchLevels25How},
    {ids::achievement_50_levels, Word::AchLevels50, Word::AchLevels50How},
    {ids::achievement_72_levels, Word::AchLevels72, Word::AchLevels72How},
    {ids::achievement_10_win_streak, Word::AchStreak10, Word::AchStreak10How},
    {ids::achievement_25_win_streak, Word::AchStreak25, Word::AchStreak25How},
    {ids::achievement_50_win_streak, Word::AchStreak50, Word::AchStreak50How},
    {ids::achievement_100_win_strek, Word::AchStreak100, Word::AchStreak100How},
    {ids::achievement_200_win_streak, Word::AchStreak200, Word::AchStreak200How},
    {ids::achievement_package_1, Word::AchPack1, Word::AchPack1How},
    {ids::achievement_package_2, Word::AchPack2, Word::AchPack2How},
    {ids::achievement_package_3, Word::AchPack3, Word::AchPack3How},
}};

const std::array<Threshold, 4> kRounds{{{100, ids::achievement_round_100},
                                        {250, ids::achievement_round_250},
                                        {500, ids::achievement_round_500},
                                        {1000, ids::achievement_round_1000}}};
const std::array<Threshold, 4> kLevels{{{10, ids::achievement_10_levels},
                                        {25, ids::achievement_25_levels},
                                        {50, ids::achievement_50_levels},
                                        {72, ids::achievement_72_levels}}};
const std::array<Threshold, 5> kStreaks{{{10, ids::achievement_10_win_streak},
                                         {25, ids::achievement_25_win_streak},
                                         {50, ids::achievement_50_win_streak},
                                         {100, ids::achievement_100_win_strek},
                                         {200, ids::achievement_200_win_streak}}};

// The last level of each pack, by its place in the menu's key list (from 1).
const std::array<std::pair<size_t, const char*>, 3> kPacks{{{24, ids::achievement_package_1},
                                                            {48, ids::achievement_package_2},
                                                            {72, ids::achievement_package_3}}};

constexpr int32_t kCompletedAbove = 2;  // a stored progress value above 2 means "completed"

}  // namespace

std::span<const Achievement> AchievementTable() { return kAchievements; }

std::vector<std::string> AchievementIdList() {
    std::vector<std::string> out;
    for (const Achievement& a : kAchievements) out.emplace_back(a.id);
    return out;
}

// Compares characters, not pointers. The result points into the constant table, so it stays valid
// while the program runs; an unknown id gives null.
const Achievement* FindAchievement(const std::string& id) {
    for (const Achievement& a : kAchievements) {
        if (id == a.id) return &a;
    }
    return nullptr;
}

std::span<const Threshold> RoundThresholds() { return kRounds; }
std::span<const Threshold> LevelThresholds() { return kLevels; }
std::span<const Threshold> StreakThresholds() { return kStreaks; }

std::vector<const char*> ReachedThresholds(std::span<const Threshold> thresholds, int32_t count) {
    std::vector<const char*> out;
    for (const Threshold& t : thresholds) {
        // With the round thresholds a count of 300 gives the ids for 100 and 250, and a count
        // below 100 gives an empty list.
        if (count >= t.count) out.push_back(t.id);
    }
    return out;
}

std::vector<const char*> JustReachedThreshold(std::span<const Threshold> thresholds, int32_t count) {
    for (const Threshold& t : thresholds) {
        // With the streak thresholds 25 gives one id and 26 gives none, so the caller has to ask
        // at each value the count takes.
        if (count == t.count) return {t.id};
    }
    return {};
}

// The id is copied into a string and `then` is moved into the callback, since both must last until
// the result arrives. The engine is held by reference and has to outlive the request.
void ReportAchievement(Engine& engine, const char* id, std::function<void(bool)> then) {
    // The completion comes in a later frame of the same engine (see GameServices).
    engine.Services().ReportProgress(id, kUnlocked, [&engine, name = std::string(id), then = std::move(then)](bool ok) {
        engine.Trace("achievement", name + (ok ? " reported" : " failed"));
        if (then) then(ok);
    });
}

void ReportPackAchievements(Engine& engine, const std::vector<int32_t>& comstates) {
    if (!engine.Services().IsSignedIn()) return;
    for (const auto& [place, id] : kPacks) {
        // Places count from 1, so place 24 reads index 23, and the size test must come first to
        // keep that read inside the list. A stored 2 is skipped, a 3 is reported.
        if (place > comstates.size() || comstates[place - 1] <= kCompletedAbove) continue;
        ReportAchievement(engine, id, [](bool ok) { Log::Info(ok ? "Reported achievement" : "Failed to report achievement"); });
    }
}

}  // namespace lt
