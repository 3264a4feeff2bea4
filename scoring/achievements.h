// The sixteen achievements: their ids (build settings), their names and one-line
// descriptions in both languages, the counter thresholds that report them, and the pack
// check of the level menu.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "presentation/words.h"
#include "scoring/achievement_ids.h"

namespace lt {

class Engine;

struct Achievement {
    const char* id;  // the platform's id, from AchievementIds
    Word name;
    Word description;  // what it asks
};

// In the order the achievements screen lists them: rounds, levels, streaks, packs.
std::span<const Achievement> AchievementTable();
std::vector<std::string> AchievementIdList();
const Achievement* FindAchievement(const std::string& id);

// A counter's threshold and the achievement it unlocks.
struct Threshold {
    int32_t count;
    const char* id;
};
std::span<const Threshold> RoundThresholds();   // "RoundT"
std::span<const Threshold> LevelThresholds();   // "Compl"
std::span<const Threshold> StreakThresholds();  // "RRow"

// What a counter's new value reports. Rounds and levels report every threshold the count
// has reached, again on every later count; a streak reports only the threshold it has just
// reached.
std::vector<const char*> ReachedThresholds(std::span<const Threshold> thresholds, int32_t count);
std::vector<const char*> JustReachedThreshold(std::span<const Threshold> thresholds, int32_t count);

// Reports one achievement as unlocked (progress 100.0) through the engine's game services;
// the delivered result is traced ("achievement", "<id> reported" or "<id> failed") and then
// handed to `then`, if given.
void ReportAchievement(Engine& engine, const char* id, std::function<void(bool)> then = {});

// The pack achievements: the 24th, 48th and 72nd level of the menu's key list, each when
// its stored progress value says completed (above 2). A list too short for a pack reports
// nothing for it. Each result is logged: "Reported achievement" or "Failed to report
// achievement".
void ReportPackAchievements(Engine& engine, const std::vector<int32_t>& comstates);

}  // namespace lt
