// The achievement counters and their reports: the thresholds, the streak rule, counting
// while signed out, which completions count as first ones, and the pack check of the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scoring_fixture.h"

namespace lt::testing {
namespace {

namespace ids = AchievementIds;
using Ids = std::vector<std::string>;

// Collects the ids in the order of Reports(), so comparing the result with an expected list checks
// order and repeats too. A failed report is flagged with EXPECT, which lets the loop go on and
// return the whole list.
Ids Reported(const LocalGameServices& services) {
    Ids out;
    for (const auto& r : services.Reports()) {
        EXPECT_TRUE(r.success) << r.id;
        out.push_back(r.id);
    }
    return out;
}

class AchievementsTest : public LevelFixture {};

// --- the thresholds, as one table ----------------------------------------------------------

enum class Counter { Rounds, Levels, Streak };

// One row of the table. The name becomes the last part of the test's name, so it must be unique in
// the suite and may hold just letters, digits and underscores.
struct ThresholdCase {
    const char* name;
    Counter counter;
    int32_t before;  // the stored count before this round
    Ids reported;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class ThresholdTest : public LevelFixture, public ::testing::WithParamInterface<ThresholdCase> {};

// Runs a single check on a stored count instead of playing a round, so just one counter moves.
// Round250 stores 249 under RoundT, RoundCheck makes it 250, and the ids for 100 and 250 must then
// arrive, in that order.
TEST_P(ThresholdTest, ReportsWhatTheNewCountHasReached) {
    const ThresholdCase& c = GetParam();
    const char* key = c.counter == Counter::Rounds ? "RoundT" : c.counter == Counter::Levels ? "Compl" : "RRow";
    prefs.SetInt(key, c.before);
    LoadLevel();
    SignIn();
    switch (c.counter) {
        case Counter::Rounds: rig.sm->RoundCheck(); break;
        case Counter::Levels: rig.sm->ComplCheck(); break;
        case Counter::Streak: rig.sm->RowCheck(); break;
    }
    EXPECT_TRUE(services.Reports().empty()) << "reports complete in a later frame";
    Frames(1);
    EXPECT_EQ(prefs.GetInt(key), c.before + 1);
    EXPECT_EQ(Reported(services), c.reported);
}

// Round and level rows expect each threshold at or below the new count, so 101 rounds report the
// 100 again. Streak rows expect an exact hit: 25 gives its own id without the one for 10, and 11
// or 201 give none. The rows for 99 rounds, 9 levels and a streak of 9 guard against reporting one
// count too early.
INSTANTIATE_TEST_SUITE_P(
    Counters, ThresholdTest,
    ::testing::Values(
        ThresholdCase{"Round99", Counter::Rounds, 98, {}},
        ThresholdCase{"Round100", Counter::Rounds, 99, {ids::achievement_round_100}},
        ThresholdCase{"Round101ReportsAgain", Counter::Rounds, 100, {ids::achievement_round_100}},
        ThresholdCase{"Round250", Counter::Rounds, 249, {ids::achievement_round_100, ids::achievement_round_250}},
        ThresholdCase{"Round1000", Counter::Rounds, 999,
                      {ids::achievement_round_100, ids::achievement_round_250, ids::achievement_round_500,
                       ids::achievement_round_1000}},
        ThresholdCase{"Level9", Counter::Levels, 8, {}},
        ThresholdCase{"Level10", Counter::Levels, 9, {ids::achievement_10_levels}},
        ThresholdCase{"Level72", Counter::Levels, 71,
                      {ids::achievement_10_levels, ids::achievement_25_levels, ids::achievement_50_levels,
                       ids::achievement_72_levels}},
        ThresholdCase{"Streak9", Counter::Streak, 8, {}},
        ThresholdCase{"Streak10", Counter::Streak, 9, {ids::achievement_10_win_streak}},
        ThresholdCase{"Streak11ReportsNothing", Counter::Streak, 10, {}},
        ThresholdCase{"Streak25", Counter::Streak, 24, {ids::achievement_25_win_streak}},
        ThresholdCase{"Streak50", Counter::Streak, 49, {ids::achievement_50_win_streak}},
        ThresholdCase{"Streak100", Counter::Streak, 99, {ids::achievement_100_win_strek}},
        ThresholdCase{"Streak200", Counter::Streak, 199, {ids::achievement_200_win_streak}},
        ThresholdCase{"Streak201", Counter::Streak, 200, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// The ids used in this file add up to the same sixteen: four for rounds, four for levels, five for
// streaks and three for packs. A new achievement has to change the number here and needs its texts
// in both languages.
TEST(AchievementTable, SixteenAchievementsEachNamedAndDescribedInBothLanguages) {
    ASSERT_EQ(AchievementTable().size(), 16u);
    EXPECT_STREQ(ids::achievement_100_win_strek, "achievement_100_win_strek") << "the id keeps its spelling";
    for (const Achievement& a : AchievementTable()) {
        for (const Language l : {Language::English, Language::Turkish}) {
            EXPECT_FALSE(Say(l, a.name).empty()) << a.id;
            EXPECT_FALSE(Say(l, a.description).empty()) << a.id;
        }
        // Compares addresses, so the lookup must return the table's own entry and not an equal
        // copy. Two entries sharing an id would fail as well, since one lookup cannot give both
        // addresses. The loop variable must stay a reference for this.
        EXPECT_EQ(FindAchievement(a.id), &a);
    }
}

// --- through whole rounds --------------------------------------------------------------------

TEST_F(AchievementsTest, ADrawKeepsTheStreakSoTheNextWinReachesTen) {
    // One short of ten, so a draw that counted as a win would show as 10 and one that broke the
    // streak as 0.
    prefs.SetInt("RRow", 9);
    LoadLevel();
    SignIn();
    rig.sm->StartCheck(3);
    FinishRound(0.5f, 0.5f);
    Frames(1);
    EXPECT_EQ(prefs.GetInt("RRow"), 9);
    LoadLevel();
    rig.sm->StartCheck(3);
    FinishRound(0.7f, 0.3f);
    Frames(1);
    EXPECT_EQ(prefs.GetInt("RRow"), 10);
    EXPECT_EQ(Reported(services), Ids{ids::achievement_10_win_streak});
}

TEST_F(AchievementsTest, ABlackWinBreaksTheStreakAndReportsNothing) {
    prefs.SetInt("RRow", 9);
    LoadLevel();
    SignIn();
    rig.sm->StartCheck(3);
    FinishRound(0.3f, 0.7f);
    Frames(1);
    EXPECT_EQ(prefs.GetInt("RRow"), 0);
    EXPECT_TRUE(services.Reports().empty());
}

TEST_F(AchievementsTest, SignedOutTheCountersCountAndNothingIsReportedThenOrLater) {
    // Each count is one short of a threshold, so the same round played while signed in would give
    // three reports: 100 rounds, 10 levels and a streak of 10.
    prefs.SetInt("RoundT", 99);
    prefs.SetInt("Compl", 9);
    prefs.SetInt("RRow", 9);
    LoadLevel();
    rig.sm->StartCheck(1);
    FinishRound(0.7f, 0.3f);  // completes the level: a round, a first completion, a win
    Seconds(0.5f);
    EXPECT_EQ(prefs.GetInt("RoundT"), 100);
    EXPECT_EQ(prefs.GetInt("Compl"), 10);
    EXPECT_EQ(prefs.GetInt("RRow"), 10);
    EXPECT_TRUE(services.Reports().empty());
    EXPECT_TRUE(TraceTexts("achievement").empty());

    // Signed in by the next round: rounds and levels report again, the passed streak not.
    SignIn();
    LoadLevel();
    rig.sm->StartCheck(1);
    FinishRound(0.7f, 0.3f);
    Frames(1);
    // RoundT is now 101, which reports the 100 again. The level was completed in the first round,
    // so this is no first completion and Compl adds no report, and a streak of 11 hits no
    // threshold.
    EXPECT_EQ(Reported(services), Ids{ids::achievement_round_100});
}

// --- which completions are first ones --------------------------------------------------------

struct CompletionCase {
    const char* name;
    int rounds;     // the level's round wins; 0: a round started without its round start, rnd never set
    int stored;     // the level's stored progress value
    bool twoPlayers;
    int counted;    // what "Compl" gains
    int storedAfter;
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class CompletionTest : public LevelFixture, public ::testing::WithParamInterface<CompletionCase> {};

// Nothing is stored under Compl beforehand, so its value after the round is the gain itself. The
// level's progress is stored before the level loads, and one white win follows.
TEST_P(CompletionTest, CountsEachLevelsFirstSinglePlayerCompletion) {
    const CompletionCase& c = GetParam();
    prefs.SetInt(kLevelKey, c.stored);
    prefs.SetInt("Multi", c.twoPlayers ? 1 : 0);
    LoadLevel();
    if (c.rounds > 0) {
        rig.sm->StartCheck(c.rounds);
    } else {
        rig.sm->started = true;  // a controller that only sets the flag
    }
    FinishRound(0.7f, 0.3f);
    EXPECT_EQ(prefs.GetInt("Compl"), c.counted);
    EXPECT_EQ(prefs.GetInt(kLevelKey), c.storedAfter);
}

// A stored 3 marks a completed level. A one-round level goes from 0 straight to 3. Without a round
// count the value rises by one per win, so 2 to 3 counts as the first completion while 1 to 2 and
// 3 to 4 do not. The two-player round leaves both values alone.
INSTANTIATE_TEST_SUITE_P(
    Levels, CompletionTest,
    ::testing::Values(CompletionCase{"OneRoundLevel", 1, 0, false, 1, 3},
                      CompletionCase{"ThreeRoundLevelOnItsThirdWin", 3, 2, false, 1, 3},
                      CompletionCase{"CompletedBeforeAndCompletedAgain", 1, 3, false, 0, 3},
                      CompletionCase{"TwoPlayers", 1, 0, true, 0, 0},
                      CompletionCase{"NoRoundCountOnItsThirdWin", 0, 2, false, 1, 3},
                      CompletionCase{"NoRoundCountCompletedBefore", 0, 3, false, 0, 4},
                      CompletionCase{"NoRoundCountBeforeItsThirdWin", 0, 1, false, 0, 2}),
    [](const auto& param) { return std::string(param.param.name); });

// --- the pack check of the level menu --------------------------------------------------------

struct PackCase {
    const char* name;
    size_t keys;                // length of the menu's key list
    std::vector<size_t> completed;  // places (from 1) of completed levels
    Ids reported;
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class PackTest : public LevelFixture, public ::testing::WithParamInterface<PackCase> {};

TEST_P(PackTest, ReportsThePacksWhoseLastLevelIsCompleted) {
    const PackCase& c = GetParam();
    std::vector<int32_t> comstates(c.keys, 0);
    // Places count from 1 and indexes from 0, so place 24 is element 23. at() throws on a place
    // outside the list, which turns a wrong table row into a failed test instead of a stray write.
    for (size_t place : c.completed) comstates.at(place - 1) = 3;
    Frames(1);
    SignIn();
    ReportPackAchievements(engine, comstates);
    Frames(1);
    EXPECT_EQ(Reported(services), c.reported);
    size_t logged = 0;
    for (const LogLine& l : Log::Lines()) logged += l.text == "Reported achievement";
    EXPECT_EQ(logged, c.reported.size());
}

// Packs end at places 24, 48 and 72, and just those places decide: 23, 47 and 49 change nothing.
// The shorter lists check the bounds: with 48 keys the last element, index 47, must still be read,
// and with 30 keys or none the packs beyond the end must be left out.
INSTANTIATE_TEST_SUITE_P(
    MenuKeys, PackTest,
    ::testing::Values(PackCase{"NothingCompleted", 72, {}, {}},
                      PackCase{"FirstPackOnly", 72, {23, 24}, {ids::achievement_package_1}},
                      PackCase{"The48thIsNotCompleted", 72, {24, 47, 49}, {ids::achievement_package_1}},
                      PackCase{"AllThree", 72, {24, 48, 72},
                               {ids::achievement_package_1, ids::achievement_package_2, ids::achievement_package_3}},
                      PackCase{"OnlyTheLastPack", 72, {72}, {ids::achievement_package_3}},
                      PackCase{"ShortListReportsOnlyThePacksItHolds", 30, {24, 30}, {ids::achievement_package_1}},
                      PackCase{"ListEndingOnThe48th", 48, {24, 48},
                               {ids::achievement_package_1, ids::achievement_package_2}},
                      PackCase{"EmptyList", 0, {}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AchievementsTest, PacksAreNotReportedWhileSignedOut) {
    std::vector<int32_t> comstates(72, 3);
    Frames(1);
    ReportPackAchievements(engine, comstates);
    Frames(1);
    EXPECT_TRUE(services.Reports().empty());
}

// A platform that has the player signed in but turns every report down.
class RefusingServices : public GameServices {
public:
    bool IsSignedIn() const override { return true; }
    // The answer waits in the queue for a later Deliver, so the caller is not called back inside
    // its own call. The completion is captured by value because it has to outlive this call.
    void SignIn(Completion done) override { queue_.Post(0.0, [done] { done(true); }); }
    void ReportProgress(std::string_view, double, Completion done) override {
        queue_.Post(0.0, [done] { done(false); });
    }
    void ShowAchievementsUI() override {}
    void Deliver(double now) override { queue_.Deliver(now); }

private:
    CompletionQueue queue_;
};

TEST(PackReports, AFailedPackReportIsLogged) {
    Log::Clear();
    PrefStore prefs;
    // The store and the services are declared before the engine because the config hands it
    // pointers to them, so they must be destroyed after it.
    RefusingServices refusing;
    EngineConfig config;
    config.prefs = &prefs;
    config.gameServices = &refusing;
    Engine engine(config);
    std::vector<int32_t> comstates(72, 0);
    // Element 23 is place 24, the end of the first pack. A value of 4, above the 3 of a first
    // completion, must count as completed too.
    comstates[23] = 4;
    ReportPackAchievements(engine, comstates);
    engine.Step(kFrame);
    ASSERT_FALSE(Log::Lines().empty());
    EXPECT_EQ(Log::Lines().back().text, "Failed to report achievement");
    ASSERT_EQ(engine.TraceEvents().size(), 1u);
    EXPECT_EQ(engine.TraceEvents()[0].text, std::string(ids::achievement_package_1) + " failed");
}

}  // namespace
}  // namespace lt::testing
