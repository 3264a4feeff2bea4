// The game's check of a player's level: the figures and bars it reports for a few levels (one
// that passes, one that misses a bar, a shipped board turned and mirrored, a file the loader
// refuses), the same report whether it runs in small slices or at once, a cancel at any step,
// and the worker thread that runs it on the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "levels/board_figures.h"
#include "levels/level_balance.h"
#include "levels/level_fairness.h"
#include "levels/level_loader.h"
#include "platform/math.h"

namespace lt {
namespace {

// Copies of shipped levels as the balance measured them (levels/balance.json when they were
// taken): a player's levels, since no table of the strong white's answers belongs to them.
std::string FixtureDir() { return std::string(LOOPTRAIL_TEST_DATA_DIR) + "/fairness"; }

LevelData Fixture(const std::string& name) {
    LevelLoad load = LoadLevelFile(FixtureDir() + "/" + name);
    EXPECT_FALSE(load.error) << load.error->Line();
    return load.level ? *load.level : LevelData{};
}

std::string ToolFixtureText(const std::string& name) {
    std::ifstream in(std::string(LOOPTRAIL_TEST_DATA_DIR) + "/level-tool/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole check at once.
FairnessReport Checked(const LevelData& level, const FairnessOptions& options) {
    FairnessCheck check(level, options);
    EXPECT_TRUE(check.Step(std::chrono::hours(1)));
    EXPECT_TRUE(check.Done());
    return check.Report();
}

// Every point of the board turned by quarter turns and mirrored, as a player copying a
// shipped level sideways would.
LevelData TurnedAndMirrored(LevelData level, int quarterTurns) {
    const auto turn = [&](Vec3 p) {
        Vec2 q{-p.x, p.y};
        q = Rotate(q, 90.0f * static_cast<float>(quarterTurns));
        return Vec3{q.x, q.y, p.z};
    };
    for (LevelPath& path : level.paths) {
        for (Vec3& p : path.points) p = turn(p);
    }
    for (LevelSpot& s : level.spots) s.position = turn(s.position);
    for (LevelStar& s : level.stars) s.position = turn(s.position);
    for (Vec3& p : level.starPositions) p = turn(p);
    for (LevelJunction& j : level.junctions) {
        j.position = turn(j.position);
        for (LevelJunctionHead& h : j.heads) h.position = turn(h.position);
    }
    for (LevelHead& h : level.heads) {
        if (h.position) h.position = turn(*h.position);
    }
    level.key = "MyLevel";
    level.file = "my-level.json";
    return level;
}

bool Advises(const FairnessReport& r, Word key) {
    return std::any_of(r.advice.begin(), r.advice.end(), [&](const FairnessText& a) { return a.key == key; });
}

// --- a table of levels --------------------------------------------------------------------------

struct FairnessCase {
    const char* name;
    const char* fixture;         // tests/data/fairness, or tests/data/level-tool for a refused file
    int turned;                  // quarter turns of a mirrored copy checked against the fixture; -1: the fixture itself
    bool refused;                // the loader refuses the file
    bool shareable;
    std::vector<BarKind> named;  // the bars the report names, in order
    // The balance's figures of the level over seeds 1 to 200 (none for a copy of it).
    int strongWins = -1, strongDraws = -1;
    double randomWin = 0.0, fixedWin = 0.0;
};

class FairnessOf : public testing::TestWithParam<FairnessCase> {};

TEST_P(FairnessOf, NamesTheBarsItMissesAndWhetherItCanBeShared) {
    const FairnessCase& c = GetParam();
    FairnessOptions options;
    options.seeds = 200;
    options.margin = 0.0;  // every seed, as the balance played them
    if (c.refused) {
        const std::string text = ToolFixtureText(c.fixture);
        const LevelLoad load = ParseLevel(text, c.fixture);
        ASSERT_TRUE(load.error);
        FairnessCheck check(text, c.fixture, options);
        EXPECT_TRUE(check.Done());
        EXPECT_FLOAT_EQ(check.Progress(), 1.0f);
        EXPECT_TRUE(check.Step(std::chrono::milliseconds(1)));
        const FairnessReport& r = check.Report();
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].field, load.error->field);
        EXPECT_EQ(r.problems[0].message, load.error->message);
        EXPECT_FALSE(r.shareable);
        EXPECT_EQ(r.roundsPlayed, 0);
        return;
    }
    const LevelData original = Fixture(c.fixture);
    const LevelData level = c.turned >= 0 ? TurnedAndMirrored(original, c.turned) : original;
    if (c.turned >= 0) options.shipped = {&original};
    const FairnessReport r = Checked(level, options);
    for (const FairnessProblem& p : r.problems) ADD_FAILURE() << p.Line();
    EXPECT_EQ(r.shareable, c.shareable);
    std::vector<BarKind> kinds;
    for (const FairnessMiss& m : r.misses) {
        kinds.push_back(m.kind);
        // Every miss is said to the player in both languages, its fields filled in.
        for (const Language language : {Language::English, Language::Turkish}) {
            const std::string text = m.text.Say(language);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find('{'), std::string::npos) << text;
        }
    }
    EXPECT_EQ(kinds, c.named);
    // The bars are the balance's, worked out by the same code from the same figures.
    std::vector<BarMiss> bars = LevelBars(r.balance);
    bars.erase(std::remove_if(bars.begin(), bars.end(), [](const BarMiss& m) { return m.bar == 6; }), bars.end());
    ASSERT_EQ(bars.size(), r.misses.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].line, r.misses[i].line);
        EXPECT_EQ(bars[i].bar, r.misses[i].bar);
    }
    EXPECT_EQ(r.strong.rounds, 200);
    EXPECT_NEAR(r.strong.win, r.balance.strong.WinRate(), 1e-12);
    EXPECT_TRUE(r.random.exact);
    if (c.strongWins >= 0) {
        // What `looptrail-levels balance` measured, the strong white with its table of answers.
        EXPECT_EQ(r.balance.strong.wins, c.strongWins);
        EXPECT_EQ(r.balance.strong.draws, c.strongDraws);
        EXPECT_NEAR(r.random.win, c.randomWin, 1e-6);
        EXPECT_NEAR(r.fixedOrderWin, c.fixedWin, 1e-6);
    }
    EXPECT_GT(r.endStates, 0);
    EXPECT_GE(r.roundsPlayed, r.endStates + 200);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FairnessOf,
    testing::Values(
        FairnessCase{"FairLevel", "toll-gate.json", -1, false, true, {}, 176, 24, 0.38961, 0.857143},
        // The long loop's spot wins whenever it is free, and when the computer takes it
        // every reply loses.
        FairnessCase{"KeySpotLevel", "first-loop.json", -1, false, false, {BarKind::NoReply, BarKind::KeySpot}, 159, 0, 0.366667, 0.833333},
        FairnessCase{"FairTwoDotLevel", "garden-gate.json", -1, false, true, {}, 157, 0, 0.294753, 0.666667},
        // The fair level turned a quarter and mirrored: a near-copy of it.
        FairnessCase{"TurnedAndMirroredCopy", "toll-gate.json", 1, false, false, {BarKind::NearCopy}},
        FairnessCase{"RefusedByTheLoader", "refused.json", -1, true, false, {}}),
    [](const testing::TestParamInfo<FairnessCase>& param) { return std::string(param.param.name); });

TEST(Fairness, ANearCopyNamesTheShippedLevelAndHowNear) {
    const LevelData original = Fixture("toll-gate.json");
    FairnessOptions options;
    options.seeds = 20;
    options.shipped = {&original};
    for (int turn = 0; turn < 4; ++turn) {
        const FairnessReport r = Checked(TurnedAndMirrored(original, turn), options);
        EXPECT_TRUE(r.nearCopy) << turn;
        EXPECT_EQ(r.nearestKey, original.key);
        EXPECT_EQ(r.nearestTitle, original.title);
        EXPECT_LT(r.nearestDistance, kNearDuplicate);
        EXPECT_TRUE(Advises(r, Word::FairAdviseNearCopy));
        ASSERT_FALSE(r.misses.empty());
        EXPECT_NE(r.misses.back().text.Say(Language::Turkish).find(original.title), std::string::npos);
    }
}

TEST(Fairness, AKeySpotIsNamedInTheAdvice) {
    const FairnessReport r = Checked(Fixture("first-loop.json"), {});
    const auto it = std::find_if(r.advice.begin(), r.advice.end(), [](const FairnessText& a) { return a.key == Word::FairAdviseKeySpot; });
    ASSERT_NE(it, r.advice.end());
    ASSERT_EQ(it->fields.size(), 1u);
    EXPECT_FALSE(it->fields[0].second.empty());
    EXPECT_NE(it->Say(Language::English).find(it->fields[0].second), std::string::npos);
    // The seeds stop once both rates are known within ±5 points at 95 %: at a chunk's end,
    // before the 400 that would do for any rate.
    EXPECT_LT(r.strong.rounds, 400);
    EXPECT_EQ(r.strong.rounds % kSeedsAChunk, 0);
    EXPECT_LE(r.strong.winMargin, 0.05);
    EXPECT_LE(r.strong.drawMargin, 0.05);
    EXPECT_LE(RateMargin(0.5, 385), 0.05);
    EXPECT_GT(RateMargin(0.5, 384), 0.05);
}

TEST(Fairness, ALevelThatPlaysOutInTooManyWaysIsNotMeasured) {
    FairnessOptions options;
    options.maxEndStates = 10;
    const FairnessReport r = Checked(Fixture("toll-gate.json"), options);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_EQ(r.problems.back().field, "candidates");
    EXPECT_TRUE(Advises(r, Word::FairAdviseTooBig));
    EXPECT_FALSE(r.shareable);
}

// --- slices and cancelling ----------------------------------------------------------------------

void ExpectSameReport(const FairnessReport& a, const FairnessReport& b) {
    EXPECT_EQ(a.shareable, b.shareable);
    EXPECT_EQ(a.roundsPlayed, b.roundsPlayed);
    EXPECT_EQ(a.endStates, b.endStates);
    EXPECT_EQ(a.balance.strong.wins, b.balance.strong.wins);
    EXPECT_EQ(a.balance.strong.draws, b.balance.strong.draws);
    EXPECT_EQ(a.balance.randomWin, b.balance.randomWin);
    EXPECT_EQ(a.balance.randomDraw, b.balance.randomDraw);
    EXPECT_EQ(a.balance.fixedWin, b.balance.fixedWin);
    EXPECT_EQ(a.balance.fixedOrder, b.balance.fixedOrder);
    EXPECT_EQ(a.balance.strongReplies, b.balance.strongReplies);
    EXPECT_EQ(a.nearestKey, b.nearestKey);
    EXPECT_EQ(a.nearestDistance, b.nearestDistance);
    ASSERT_EQ(a.misses.size(), b.misses.size());
    for (size_t i = 0; i < a.misses.size(); ++i) EXPECT_EQ(a.misses[i].line, b.misses[i].line);
    ASSERT_EQ(a.advice.size(), b.advice.size());
    for (size_t i = 0; i < a.advice.size(); ++i) EXPECT_EQ(a.advice[i].Say(Language::English), b.advice[i].Say(Language::English));
    ASSERT_EQ(a.problems.size(), b.problems.size());
    for (size_t i = 0; i < a.problems.size(); ++i) EXPECT_EQ(a.problems[i].Line(), b.problems[i].Line());
}

TEST(Fairness, OneStepAtATimeGivesTheReportOfTheWholeRun) {
    // Two dots a side, with no table of answers: the strong white works out its own.
    const LevelData level = Fixture("garden-gate.json");
    const LevelData other = Fixture("first-loop.json");
    FairnessOptions options;
    options.seeds = 60;
    options.shipped = {&other};
    const FairnessReport whole = Checked(level, options);

    FairnessCheck sliced(level, options);
    int steps = 0;
    float last = 0.0f;
    while (!sliced.Step(std::chrono::microseconds(0))) {
        ++steps;
        EXPECT_GE(sliced.Progress(), last);
        EXPECT_LT(sliced.Progress(), 1.0f);
        last = sliced.Progress();
    }
    EXPECT_GT(steps, 100);
    EXPECT_FLOAT_EQ(sliced.Progress(), 1.0f);
    ExpectSameReport(sliced.Report(), whole);
    EXPECT_FALSE(whole.cancelled);
}

TEST(Fairness, ACancelEndsTheCheckAtItsNextStepAndCannotShare) {
    const LevelData level = Fixture("toll-gate.json");
    for (const int before : {0, 1, 5, 40}) {
        FairnessCheck check(level, {});
        for (int i = 0; i < before; ++i) ASSERT_FALSE(check.Step(std::chrono::microseconds(0)));
        check.Cancel();
        EXPECT_TRUE(check.Step(std::chrono::microseconds(0))) << before;
        EXPECT_TRUE(check.Done());
        EXPECT_TRUE(check.Report().cancelled);
        EXPECT_FALSE(check.Report().shareable);
        EXPECT_FLOAT_EQ(check.Progress(), 1.0f);
    }
}

// --- how many seeds -----------------------------------------------------------------------------

struct WilsonCase {
    const char* name;
    int hits, rounds;
    double low, high;  // the margin lies between
};

class WilsonMarginOf : public testing::TestWithParam<WilsonCase> {};

TEST_P(WilsonMarginOf, ReachesAsFarAsTheIntervalsFartherEnd) {
    const WilsonCase& c = GetParam();
    const double m = WilsonMargin(c.hits, c.rounds);
    EXPECT_GE(m, c.low);
    EXPECT_LE(m, c.high);
    // A rate and its complement are known as well.
    EXPECT_NEAR(m, WilsonMargin(c.rounds - c.hits, c.rounds), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, WilsonMarginOf,
    testing::Values(WilsonCase{"NoRounds", 0, 0, 1.0, 1.0},
                    // Every round won still leaves room: 75 rounds to know it within 5 points.
                    WilsonCase{"AllOf50", 50, 50, 0.0713, 0.0714}, WilsonCase{"AllOf75", 75, 75, 0.0487, 0.0488},
                    WilsonCase{"HalfOf400", 200, 400, 0.0487, 0.0488}, WilsonCase{"HalfOf375", 187, 375, 0.0503, 0.0504},
                    // Off the middle the interval leans inwards: its far end, towards the
                    // middle, is the margin (the normal approximation says 4.2 points).
                    WilsonCase{"OneInTenOf200", 20, 200, 0.0494, 0.0495}),
    [](const testing::TestParamInfo<WilsonCase>& param) { return std::string(param.param.name); });

// The chance that seeds stopped by SeedsSettled after a chunk know a rate within 5 points,
// worked out exactly over every way the chunks can come out at that rate.
double ChanceWithinFivePoints(double rate) {
    std::vector<double> chance{1.0};  // by wins so far, of the runs not yet stopped
    double within = 0.0;
    for (int rounds = kSeedsAChunk; rounds <= 400; rounds += kSeedsAChunk) {
        std::vector<double> next(static_cast<size_t>(rounds) + 1, 0.0);
        for (size_t wins = 0; wins < chance.size(); ++wins) {
            for (int k = 0; k <= kSeedsAChunk; ++k) {
                const double ways = std::exp(std::lgamma(kSeedsAChunk + 1.0) - std::lgamma(k + 1.0) - std::lgamma(kSeedsAChunk - k + 1.0));
                next[wins + static_cast<size_t>(k)] += chance[wins] * ways * std::pow(rate, k) * std::pow(1.0 - rate, kSeedsAChunk - k);
            }
        }
        for (size_t wins = 0; wins < next.size(); ++wins) {
            PlayStats stats;
            stats.rounds = rounds;
            stats.wins = static_cast<int>(wins);
            if (rounds < 400 && !SeedsSettled(stats, 0.05)) continue;
            if (std::fabs(static_cast<double>(wins) / rounds - rate) <= 0.05 + 1e-12) within += next[wins];
            next[wins] = 0.0;
        }
        chance = std::move(next);
    }
    return within;
}

TEST(FairnessSeeds, StoppingAtTheFirstSettledChunkStillKnowsEachRateWithinFivePoints) {
    for (const double rate : {0.02, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.75, 0.86, 0.97}) {
        EXPECT_GE(ChanceWithinFivePoints(rate), 0.95) << rate;
    }
    // The last chunk settles any rate.
    for (int hits = 0; hits <= 400; ++hits) EXPECT_LE(WilsonMargin(hits, 400), 0.05) << hits;
}

TEST(FairnessSeeds, StopAtTheFirstChunkThatKnowsBothRates) {
    // The strong white's rounds, chunk by chunk, as the balance plays them.
    const LevelData level = Fixture("toll-gate.json");
    PlayStats sofar;
    while (!SeedsSettled(sofar, 0.05)) {
        const StrongRun run = PlayStrong(level, sofar.rounds + 1, sofar.rounds + kSeedsAChunk);
        sofar.rounds += run.stats.rounds;
        sofar.wins += run.stats.wins;
        sofar.draws += run.stats.draws;
    }
    ASSERT_LT(sofar.rounds, 400);
    const FairnessReport r = Checked(level, {});
    EXPECT_EQ(r.strong.rounds, sofar.rounds);
    EXPECT_EQ(r.balance.strong.wins, sofar.wins);
    EXPECT_EQ(r.balance.strong.draws, sofar.draws);
    EXPECT_DOUBLE_EQ(r.strong.winMargin, WilsonMargin(sofar.wins, sofar.rounds));
}

TEST(FairnessSeeds, MoreThreadsGiveTheSameReport) {
    // Rounds and chunks of seeds come back in any order from the helpers; the report is the
    // one thread's, where the seeds stop included.
    const LevelData level = Fixture("garden-gate.json");
    const LevelData other = Fixture("first-loop.json");
    FairnessOptions options;
    options.shipped = {&other};
    const FairnessReport one = Checked(level, options);
    EXPECT_LT(one.strong.rounds, 400);
    for (const int threads : {2, 5}) {
        options.threads = threads;
        const FairnessReport more = Checked(level, options);
        ExpectSameReport(more, one);
        EXPECT_EQ(more.strong.rounds, one.strong.rounds) << threads;
        EXPECT_EQ(more.balance.searchRounds, one.balance.searchRounds) << threads;
    }
}

// --- the worker thread --------------------------------------------------------------------------

TEST(FairnessWorker, GivesTheReportOfTheCheckOnceDone) {
    const LevelData level = Fixture("toll-gate.json");
    FairnessOptions options;
    options.seeds = 40;
    const FairnessReport expected = Checked(level, options);
    FairnessWorker worker;
    EXPECT_FALSE(worker.Poll());
    worker.Start(level, options);
    EXPECT_TRUE(worker.Running());
    std::optional<FairnessReport> report;
    while (!(report = worker.Poll())) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FLOAT_EQ(worker.Progress(), 1.0f);
    EXPECT_FALSE(worker.Running());
    ExpectSameReport(*report, expected);
    EXPECT_FALSE(worker.Poll());
}

TEST(FairnessWorker, ACancelOrItsEndStopsTheThreadMidWay) {
    const LevelData level = Fixture("garden-gate.json");
    {
        FairnessWorker worker;
        worker.Start(level);
        worker.Cancel();
        std::optional<FairnessReport> report;
        while (!(report = worker.Poll())) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(report->cancelled);
        EXPECT_FALSE(report->shareable);
    }
    {
        // Started again over a check under way, then gone with it: joins without a report.
        FairnessWorker worker;
        worker.Start(level);
        worker.Start(level);
    }
}

}  // namespace
}  // namespace lt
