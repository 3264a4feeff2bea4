/*
 * Turns round, level and streak counts, and stored level progress, into achievement reports sent
 * through the engine's game services. A counter value goes with one of the three threshold lists
 * into ReachedThresholds or JustReachedThreshold, and the ids that come back are in the form
 * ReportAchievement takes. Packs bypass the thresholds: they are judged by the progress stored at
 * fixed places in a list, then reported the same way. The tables are constant and no record is
 * kept here of what was already reported, so calling again reports again.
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

// The screen pairs entry i with its row i, so moving an entry moves it on screen. The 16 is part
// of the type: one entry more does not compile, while one fewer leaves a last entry with a null
// id, which the string handling below cannot take.
const std::array<Achievement, 16> kAchievements{{
    {ids::achievement_round_100,
     {"Warming Up", "Finish 100 rounds."},
     {"Isınma Turları", "100 tur bitir."}},
    {ids::achievement_round_250,
     {"Regular", "Finish 250 rounds."},
     {"Müdavim", "250 tur bitir."}},
    {ids::achievement_round_500,
     {"Old Hand", "Finish 500 rounds."},
     {"Kurt Oyuncu", "500 tur bitir."}},
    {ids::achievement_round_1000,
     {"A Thousand Loops", "Finish 1000 rounds."},
     {"Bin Döngü", "1000 tur bitir."}},
    {ids::achievement_10_levels,
     {"First Steps", "Complete 10 levels in single-player mode."},
     {"İlk Adımlar", "Tek oyunculu modda 10 bölüm tamamla."}},
    {ids::achievement_25_levels,
     {"Pathfinder", "Complete 25 levels in single-player mode."},
     {"Yol Bulucu", "Tek oyunculu modda 25 bölüm tamamla."}},
    {ids::achievement_50_levels,
     {"Trailblazer", "Complete 50 levels in single-player mode."},
     {"Öncü", "Tek oyunculu modda 50 bölüm tamamla."}},
    {ids::achievement_72_levels,
     {"Every Loop", "Complete all 72 levels in single-player mode."},
     {"Bütün Döngüler", "Tek oyunculu modda 72 bölümün hepsini tamamla."}},
    {ids::achievement_10_win_streak,
     {"On a Roll", "Win 10 rounds in a row."},
     {"Seri Başladı", "Üst üste 10 tur kazan."}},
    {ids::achievement_25_win_streak,
     {"Unstoppable", "Win 25 rounds in a row."},
     {"Durdurulamaz", "Üst üste 25 tur kazan."}},
    {ids::achievement_50_win_streak,
     {"Untouchable", "Win 50 rounds in a row."},
     {"Dokunulmaz", "Üst üste 50 tur kazan."}},
    {ids::achievement_100_win_strek,
     {"Legend of the Loop", "Win 100 rounds in a row."},
     {"Döngü Efsanesi", "Üst üste 100 tur kazan."}},
    {ids::achievement_200_win_streak,
     {"Perfect Circle", "Win 200 rounds in a row."},
     {"Kusursuz Çember", "Üst üste 200 tur kazan."}},
    {ids::achievement_package_1,
     {"First Pack", "Complete level 24, the last of the first pack."},
     {"Birinci Paket", "İlk paketin son bölümü olan 24. bölümü tamamla."}},
    {ids::achievement_package_2,
     {"Second Pack", "Complete level 48, the last of the second pack."},
     {"İkinci Paket", "İkinci paketin son bölümü olan 48. bölümü tamamla."}},
    {ids::achievement_package_3,
     {"Third Pack", "Complete level 72, the very last level."},
     {"Üçüncü Paket", "Oyunun son bölümü olan 72. bölümü tamamla."}},
}};

const std::array<Threshold, 4> kRounds{{{100, ids::achievement_round_100},
                                        {250, ids::achievement_round_250},
                                        {500, ids::achievement_round_500},
                                        {1000, ids::achievement_round_1000}}};
// The 72 here is a count of levels, while the 72 in kPacks is a place in the list; one can be met
// without the other.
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

// A view of the constant table, not a copy; it stays valid for the whole run.
std::span<const Achievement> AchievementTable() { return kAchievements; }

std::vector<std::string> AchievementIdList() {
    std::vector<std::string> out;
    for (const Achievement& a : kAchievements) out.emplace_back(a.id);
    return out;
}

// Compares the characters of the ids, not their addresses. The result points into the constant
// table, so the caller must not free it, and it is null for an unknown id.
const Achievement* FindAchievement(const std::string& id) {
    for (const Achievement& a : kAchievements) {
        if (id == a.id) return &a;
    }
    return nullptr;
}

std::span<const Threshold> RoundThresholds() { return kRounds; }
std::span<const Threshold> LevelThresholds() { return kLevels; }
std::span<const Threshold> StreakThresholds() { return kStreaks; }

// Tests each entry instead of stopping at the first, so the ids come back in list order. With
// kRounds, a count of 250 gives the ids for 100 and 250, and 99 gives an empty list.
std::vector<const char*> ReachedThresholds(std::span<const Threshold> thresholds, int32_t count) {
    std::vector<const char*> out;
    for (const Threshold& t : thresholds) {
        if (count >= t.count) out.push_back(t.id);
    }
    return out;
}

// Matches by equality: with kStreaks, 25 gives one id and 26 gives none. The counter must
// therefore be passed in at every step, since going from 9 straight to 11 would skip the entry for
// 10.
std::vector<const char*> JustReachedThreshold(std::span<const Threshold> thresholds, int32_t count) {
    for (const Threshold& t : thresholds) {
        if (count == t.count) return {t.id};
    }
    return {};
}

// The id is copied into a string because the caller's pointer may be gone when the completion
// runs. The engine is held by reference and must still exist then.
void ReportAchievement(Engine& engine, const char* id, std::function<void(bool)> then) {
    // The completion comes in a later frame of the same engine (see GameServices).
    engine.Services().ReportProgress(id, kUnlocked, [&engine, name = std::string(id), then = std::move(then)](bool ok) {
        engine.Trace("achievement", name + (ok ? " reported" : " failed"));
        // Calling an empty std::function throws, and `then` is empty by default.
        if (then) then(ok);
    });
}

void ReportPackAchievements(Engine& engine, const std::vector<int32_t>& comstates) {
    // Nothing is kept for later when signed out, so the packs are reported only if this runs again
    // after signing in.
    if (!engine.Services().IsSignedIn()) return;
    for (const auto& [place, id] : kPacks) {
        // Places count from 1 and the list from 0. The size is tested first so the index stays in
        // range: with 48 entries, places 24 and 48 read indexes 23 and 47, and 72 is skipped. A
        // stored 2 is passed over, a 3 is reported.
        if (place > comstates.size() || comstates[place - 1] <= kCompletedAbove) continue;
        ReportAchievement(engine, id, [](bool ok) { Log::Info(ok ? "Reported achievement" : "Failed to report achievement"); });
    }
}

}  // namespace lt
