// The daily round: dates and days, and a year of dailies from the first: no level twice
// within 30 days, the same round for everyone, and each one a round the strong white wins as
// the headless runner plays it.
#include "levels/daily_round.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/sim.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"

namespace lt {
namespace {

const std::vector<LevelData>& Shipped() {
    static const std::vector<LevelData> levels = LoadLevelDir(DefaultLevelDir()).levels;
    return levels;
}

TEST(DailyDates, DaysAndDatesGoBothWays) {
    const struct {
        const char* date;
        int64_t day;
    } cases[] = {{"1970-01-01", 0}, {"2000-02-29", 11016}, {"2027-01-01", kFirstDailyDay}, {"2027-01-03", 20821},
                 {"2028-12-31", 21549}, {"1969-12-31", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(DateOfDay(c.day), c.date);
        EXPECT_EQ(DayOfDateText(c.date), c.day) << c.date;
    }
    EXPECT_EQ(DayOfTime(1798934400), 20821);      // 2027-01-03 00:00 UTC
    EXPECT_EQ(DayOfTime(1798934400 - 1), 20820);  // a second before
    // Only the form the dates are written in: no sign, space or missing digit that a
    // scanner of numbers would let by.
    for (const char* bad : {"2027-02-30", "2027-13-01", "2027-1-03", "27-01-03", "2027-01-03x", "", "2027-01-3x",
                            " 027-01-03", "+027-01-03", "2027- 1-03", "2027-+1-03", "2027-01--3", "2027/01/03",
                            "-000-01-01", "202a-01-03"}) {
        EXPECT_FALSE(DayOfDateText(bad)) << bad;
    }
}

TEST(DailyRound, AYearOfDailiesRepeatsNoLevelWithinThirtyDaysAndTheStrongWhiteWinsEach) {
    std::map<std::string, const LevelData*> byKey;
    for (const LevelData& l : Shipped()) byKey[l.key] = &l;
    std::vector<std::string> keys;
    for (int64_t day = kFirstDailyDay; day < kFirstDailyDay + 365; ++day) {
        const std::optional<DailyRound> daily = Daily(day, Shipped());
        ASSERT_TRUE(daily) << DateOfDay(day);
        EXPECT_EQ(daily->date, DateOfDay(day));
        EXPECT_NE(daily->key, "Lvl11") << daily->date;  // the guided first level
        for (size_t back = 1; back < kDailyRepeatDays && back <= keys.size(); ++back) {
            EXPECT_NE(keys[keys.size() - back], daily->key) << daily->date << " repeats the level of " << back << " days before";
        }
        keys.push_back(daily->key);
        EXPECT_EQ(daily->strong, Outcome::White) << daily->date << " " << daily->key;
        // The round as the runner plays it, with the strong white: won.
        LevelData level = *byKey.at(daily->key);
        level.recordless = true;
        level.tutorial = LevelTutorial::None;
        SimOptions options;
        options.seed = daily->seed;
        options.autoWhite = AutoPolicy::Best;
        options.players = 1;
        const SimResult round = RunSimLevel(options, level);
        ASSERT_EQ(round.exitCode, 0) << round.error;
        EXPECT_EQ(round.report["result"], "white") << daily->date << " " << daily->key << " seed " << daily->seed;
    }
    // Every level but the first comes round within the year.
    std::map<std::string, int> count;
    for (const std::string& k : keys) ++count[k];
    EXPECT_EQ(count.size(), Shipped().size() - 1);
}

TEST(DailyRound, TheRunnerPlaysTheDaysRoundAndItsChallengePlaysItAgain) {
    const int64_t day = *DayOfDateText("2027-01-03");
    SimOptions options;
    options.daily = day;
    options.autoWhite = AutoPolicy::Best;
    const SimResult round = RunSim(options);
    ASSERT_EQ(round.exitCode, 0) << round.error;
    const DailyRound daily = *Daily(day, Shipped());
    EXPECT_EQ(round.report["daily"]["level"], daily.key);
    EXPECT_EQ(round.report["daily"]["seed"], daily.seed);
    EXPECT_EQ(round.report["result"], "white");
    EXPECT_FALSE(round.report["prefs"].contains(daily.key));
    SimOptions again;
    again.code = round.report["challenge"].get<std::string>();
    const SimResult replay = RunSim(again);
    ASSERT_EQ(replay.exitCode, 0) << replay.error;
    EXPECT_EQ(replay.report["shares"], round.report["shares"]);
}

TEST(DailyRound, ADayBeforeTheFirstHasTheFirstsRound) {
    EXPECT_EQ(DailyLevelKey(kFirstDailyDay - 400, Shipped()), DailyLevelKey(kFirstDailyDay, Shipped()));
    EXPECT_EQ(Daily(kFirstDailyDay - 1, Shipped())->date, "2027-01-01");
    EXPECT_FALSE(Daily(kFirstDailyDay, {}));
}

}  // namespace
}  // namespace lt
