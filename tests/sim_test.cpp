// The headless runner plays whole rounds of levels (fixed copies of the game's first levels,
// and every shipped one): timings, stored values over a run of rounds, reproducibility, and
// its refusals.
#include "app/sim.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "platform/log.h"
#include "platform/game_services.h"
#include "scoring/achievements.h"
#include "tests/test_levels.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Plays whole rounds without a window through RunSim and checks the JSON report that comes back. A
// test builds its SimOptions, mostly with Options, runs them, and reads the report through small
// helpers that pick times or names out of its arrays. Most timings are compared as differences
// between two events of one round, so they do not rest on when the round began. Tests of stored
// values use the SimRun fixture, whose rounds share one preferences file: each round starts from
// what the one before it left, so their order matters.
std::string Level(const char* name) { return FixtureLevelDir() + "/" + name; }

// The seed is fixed by default, so that a test which needs a certain winner gets it on each run.
// The level is looked up among the fixture levels; a caller that wants another file must overwrite
// levelFile afterwards.
SimOptions Options(const char* level, AutoPolicy white = AutoPolicy::First, uint64_t seed = 9) {
    SimOptions o;
    o.levelFile = Level(level);
    o.seed = seed;
    o.autoWhite = white;
    return o;
}

// Times come back in the report's order. The text is matched as a substring, so "starts" finds any
// head event whose text contains it; no match gives an empty vector.
std::vector<double> TimesOf(const ordered_json& report, const std::string& kind, const std::string& text = "") {
    std::vector<double> times;
    for (const auto& e : report["events"]) {
        // With an empty text the test short-circuits and e["text"] is not read at all.
        if (e["kind"] == kind && (text.empty() || e["text"].get<std::string>().find(text) != std::string::npos)) {
            times.push_back(e["time"].get<double>());
        }
    }
    return times;
}

// Gives the first placement in the slot. A slot that was never filled gives -1, earlier than any
// time in a round, so a check that a dot came after something fails too.
double PlacementTime(const ordered_json& report, const std::string& slot) {
    for (const auto& p : report["placements"]) {
        if (p["slot"] == slot) return p["time"].get<double>();
    }
    return -1.0;
}

TEST(Sim, OnePlayerRoundKeepsTheRoundTimings) {
    const SimResult r = RunSim(Options("lvl13.json"));
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const auto& rep = r.report;
    const std::vector<double> reveals = TimesOf(rep, "reveal");
    ASSERT_EQ(reveals.size(), 12u);
    // Twelve reveals make eleven gaps, so the loop starts at the second one.
    for (size_t i = 1; i < reveals.size(); ++i) EXPECT_NEAR(reveals[i] - reveals[i - 1], 0.05, 1e-3);
    // Twelve steps are counted from the first reveal, not eleven: one more 0.05 s passes after the
    // last spot. Here black's first dot comes 0.6 + 0.4 = 1.0 s after the first reveal.
    EXPECT_NEAR(PlacementTime(rep, "Black 1") - reveals[0], 12 * 0.05 + 0.4, 1e-3);
    // The computer answers each white dot 1.0 s later.
    EXPECT_NEAR(PlacementTime(rep, "Black 2") - PlacementTime(rep, "White 1"), 1.0, 1e-3);
    EXPECT_NEAR(PlacementTime(rep, "Black 3") - PlacementTime(rep, "White 2"), 1.0, 1e-3);
    // 0.4 s after white's last dot the round is declared running; 0.6 s later the heads go.
    const double last = PlacementTime(rep, "White 3");
    const std::vector<double> flow = TimesOf(rep, "call", "StartFlow");
    ASSERT_EQ(flow.size(), 1u);
    EXPECT_NEAR(flow[0] - last, 0.4, 1e-3);
    const std::vector<double> starts = TimesOf(rep, "head", "starts");
    // Three dots a side make six dots, and two heads leave each of them.
    ASSERT_EQ(starts.size(), 12u);
    for (double t : starts) EXPECT_NEAR(t - last, 1.0, 1e-3);
    // Which side wins is not this test's concern, only that the round was decided.
    EXPECT_NE(rep["result"], "none");
}

TEST(Sim, TwoPlayerBlackTapsWithoutDelayAndSameArgumentsGiveTheSameReport) {
    SimOptions o = Options("lvl12.json", AutoPolicy::Random, 4);
    o.players = 2;
    o.autoBlack = AutoPolicy::Random;
    const SimResult a = RunSim(o);
    const SimResult b = RunSim(o);
    ASSERT_EQ(a.exitCode, 0) << a.error;
    // The whole reports are compared as text, so a difference in any value, or in the order of
    // entries, fails. The random policies must therefore draw only on the seed.
    EXPECT_EQ(a.report.dump(), b.report.dump());
    // Two dots for each of the two players.
    EXPECT_EQ(a.report["placements"].size(), 4u);
    EXPECT_EQ(a.report["prefs"]["Multi"], 1);
    // In two-player mode nothing is scheduled for black: its dots follow the second player's taps.
    EXPECT_TRUE(TimesOf(a.report, "call", "PlaceEnem").empty());
}

TEST(Sim, ScriptedTapsGoThroughTheCamera) {
    SimOptions o = Options("lvl11.json");
    // With no policy for white, only the scripted taps below can place its dots.
    o.autoWhite.reset();
    o.taps.push_back({0.2, {0.0f, 3.0f}});   // during the reveal: hurries it, places nothing
    o.taps.push_back({1.5, {2.3f, 0.5f}});   // the "Right" spot
    const SimResult r = RunSim(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // Black's dot is entry 0 and white's is entry 1. A third entry, or a dot from the early tap,
    // would break this count or the spot checked next.
    ASSERT_EQ(r.report["placements"].size(), 2u);
    EXPECT_EQ(r.report["placements"][1]["spot"], "Right");
    // A tap takes effect on a frame, so the dot may come up to a 60th of a second after the
    // scripted 1.5 s; the 1e-6 allows for rounding.
    EXPECT_NEAR(r.report["placements"][1]["time"].get<double>(), 1.5, 1.0 / 60 + 1e-6);
}

// An automatic player that taps at once still lifts its finger between two taps, for a frame
// as a real finger does: its second dot comes two frames after its first, not one.
TEST(Sim, AnAutomaticPlayerTappingAtOnceLiftsItsFingerAFrameBetweenTaps) {
    SimOptions o = Options("lvl21.json", AutoPolicy::First, 3);
    o.thinkSeconds = 0.0;
    o.sets = {{"tutos", "1"}, {"tutot", "1"}};
    const SimResult r = RunSim(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const double first = PlacementTime(r.report, "White 1");
    const double second = PlacementTime(r.report, "White 2");
    ASSERT_GE(first, 0.0);
    ASSERT_GE(second, 0.0);
    EXPECT_NEAR(second - first, 2.0 / 60, 1e-4);
}

// Rounds in one test share path_, which is how progress passes from one RunSim call to the next.
// The test's own name is part of the file name, so tests of this fixture do not read each other's
// values.
class SimRun : public ::testing::Test {
protected:
    SimRun() : path_(fs::temp_directory_path() / ("looptrail-sim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json")) {
        // A preferences file left by an interrupted run would otherwise be loaded as progress by
        // the first round.
        fs::remove(path_);
    }
    ~SimRun() override {
        fs::remove(path_);
        fs::remove(Achievements());
    }

    // The path comes from LocalGameServices itself, so the test opens and deletes the same file
    // that belongs to path_.
    std::string Achievements() const { return LocalGameServices::PathBeside(path_.string()); }

    // Plays one round on the shared preferences file. The sets are stored values given for this
    // round: {"From", "1"} enters the level anew, and leaving it out continues the run.
    ordered_json Round(const char* level, AutoPolicy white, uint64_t seed, std::vector<std::pair<std::string, std::string>> sets = {},
                       ServicesMode services = ServicesMode::SignedIn) {
        SimOptions o = Options(level, white, seed);
        o.services = services;
        o.prefsFile = path_.string();
        o.sets = std::move(sets);
        const SimResult r = RunSim(o);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one. The report is handed back even after a failure.
        EXPECT_EQ(r.exitCode, 0) << r.error;
        return r.report;
    }

    fs::path path_;
};

TEST_F(SimRun, CompletingAndCompletingAgainStoreTheRightValues) {
    // One dot a side: every white win completes the level.
    ordered_json r = Round("lvl11.json", AutoPolicy::Best, 3, {{"From", "1"}});
    // The stored values below follow only from a white win, so the test stops here if the seed
    // gives another result.
    ASSERT_EQ(r["result"], "white");
    EXPECT_EQ(r["prefs"]["Lvl11"], 3);
    EXPECT_EQ(r["prefs"]["Compl"], 1);
    EXPECT_EQ(r["prefs"]["From"], 0);
    r = Round("lvl11.json", AutoPolicy::Best, 3);  // a restart continues the run
    ASSERT_EQ(r["result"], "white");
    EXPECT_EQ(r["prefs"]["Lvl11"], 3);
    EXPECT_EQ(r["prefs"]["Compl"], 1) << "completing again is not a first completion";
    EXPECT_EQ(r["prefs"]["RRow"], 2);
    EXPECT_EQ(r["prefs"]["RoundT"], 2);
}

TEST_F(SimRun, TwoWinsCompleteATwoDotLevelAndEnteringAnewDropsPartialProgress) {
    ordered_json r = Round("lvl12.json", AutoPolicy::Best, 5, {{"From", "1"}});
    ASSERT_EQ(r["result"], "white");
    EXPECT_EQ(r["prefs"]["Lvl12"], 1);
    // The key is not merely 0: it is missing until a level is completed for the first time.
    EXPECT_FALSE(r["prefs"].contains("Compl"));
    r = Round("lvl12.json", AutoPolicy::Best, 5, {{"From", "1"}});  // entered anew: back to 0, then 1
    EXPECT_EQ(r["prefs"]["Lvl12"], 1);
    r = Round("lvl12.json", AutoPolicy::Best, 5);
    ASSERT_EQ(r["result"], "white");
    // The value goes from 1 to 3 and skips 2. A completed level holds 3 whether it took one win,
    // as in Lvl11, two as here, or three as in Lvl21.
    EXPECT_EQ(r["prefs"]["Lvl12"], 3);
    EXPECT_EQ(r["prefs"]["Compl"], 1);
}

// The seed and policy make black win both rounds. Its first win leaves csb at 1; the second would
// make 2, the full count for a level of two dots, and so csb goes back to 0.
TEST_F(SimRun, ALostLevelClearsBlacksMeter) {
    ordered_json r = Round("lvl12.json", AutoPolicy::First, 9, {{"From", "1"}});
    ASSERT_EQ(r["result"], "black");
    EXPECT_EQ(r["prefs"]["csb"], 1.0);
    EXPECT_EQ(r["prefs"]["RRow"], 0);
    r = Round("lvl12.json", AutoPolicy::First, 9);
    ASSERT_EQ(r["result"], "black");
    EXPECT_EQ(r["prefs"]["csb"], 0.0) << "black's full meter loses the level and starts a new run";
    EXPECT_EQ(r["prefs"]["Lvl12"], 0);
}

// A single-placement run is played like a turn-based one of three dots: three round wins
// complete the level (a first completion counts once), a further run completes it again, and
// the stored value stays within 0..5.
TEST_F(SimRun, SinglePlacementRunsAreWonWithThreeRoundWins) {
    // The first run counts 1, 2, 3 and completes the level. Later runs count on from 3: 4, 5, and
    // then the third win stores 3 again instead of 6.
    const int expected[] = {1, 2, 3, 4, 5, 3};
    for (int i = 0; i < 6; ++i) {
        const ordered_json r = Round("lvl21.json", AutoPolicy::Best, static_cast<uint64_t>(i + 1),
                                     i == 0 ? std::vector<std::pair<std::string, std::string>>{{"From", "1"}}
                                            : std::vector<std::pair<std::string, std::string>>{});
        ASSERT_EQ(r["result"], "white") << "round " << i;
        EXPECT_EQ(r["prefs"]["Lvl21"], expected[i]) << "round " << i;
        // True for rounds 2 and 5, the third win of each run; only these play white's fanfare.
        const bool completes = expected[i] == 3;
        EXPECT_EQ(TimesOf(r, "fanfare", "white").size(), completes ? 1u : 0u) << "round " << i;
        // Before the first completion the key may be absent, and r is const, so looking up a
        // missing key is not allowed.
        if (i >= 2) {
            EXPECT_EQ(r["prefs"]["Compl"], 1) << "round " << i;
        }
    }
}

// Black's ring never holds more than the run's three wins: when it fills, the run is lost with
// black's fanfare and the next round starts a new one.
TEST_F(SimRun, SinglePlacementRunsAreLostWhenBlacksRingFills) {
    int losses = 0;
    double csb = 0.0;
    for (int i = 1; i <= 14; ++i) {
        const ordered_json r = Round("lvl21.json", AutoPolicy::Random, static_cast<uint64_t>(i),
                                     i == 1 ? std::vector<std::pair<std::string, std::string>>{{"From", "1"}}
                                            : std::vector<std::pair<std::string, std::string>>{});
        // Kept from the round before, since a black win loses the run only when two were already
        // held. With csb at 1 a black win gives 2 and no fanfare; with csb at 2 it gives 0 and the
        // fanfare.
        const double before = csb;
        csb = r["prefs"].contains("csb") ? r["prefs"]["csb"].get<double>() : 0.0;
        EXPECT_LE(csb, 2.0) << "round " << i;
        // White gets no third win within a run on these seeds; a completed run would store 3 and
        // fail here.
        EXPECT_LE(r["prefs"]["Lvl21"].get<int>(), 2) << "round " << i;
        const bool lost = r["result"] == "black" && before == 2.0;
        EXPECT_EQ(TimesOf(r, "fanfare", "black").size(), lost ? 1u : 0u) << "round " << i;
        if (lost) {
            ++losses;
            EXPECT_EQ(csb, 0.0) << "round " << i;
        }
    }
    // Without lost runs the checks inside the branch above would not be exercised and the test
    // would pass without proving anything.
    EXPECT_GE(losses, 2) << "the seeds were chosen to lose runs";
}

TEST_F(SimRun, OneMoreRoundAfter99UnlocksTheHundredthInTheFileAndTheReport) {
    ordered_json r = Round("lvl11.json", AutoPolicy::First, 9, {{"RoundT", "99"}});
    EXPECT_EQ(r["prefs"]["RoundT"], 100);
    ASSERT_EQ(r["achievements"].size(), 1u);
    EXPECT_EQ(r["achievements"][0]["id"], "achievement_round_100");
    EXPECT_EQ(r["achievements"][0]["success"], true);
    // A new object reads the achievements file, which shows that the unlock reached the disk and
    // not just the report.
    const LocalGameServices saved(AchievementIdList(), Achievements());
    EXPECT_EQ(saved.Unlocked().count("achievement_round_100"), 1u);

    // Signed out, the next round counts and reports nothing.
    r = Round("lvl11.json", AutoPolicy::First, 9, {}, ServicesMode::SignedOut);
    EXPECT_EQ(r["prefs"]["RoundT"], 101);
    EXPECT_TRUE(r["achievements"].empty());
}

std::vector<std::string> AdEvents(const ordered_json& report) {
    std::vector<std::string> out;
    for (const auto& e : report["ads"]) out.push_back(e["event"]);
    return out;
}

// Gives the first event of that name. A completed round has two "request" entries, one near the
// start and one after the card is closed, and this finds the earlier; -1 means there was none.
double AdTime(const ordered_json& report, const std::string& event) {
    for (const auto& e : report["ads"]) {
        if (e["event"] == event) return e["time"].get<double>();
    }
    return -1.0;
}

TEST(Sim, ASinglePlayerCompletionShowsTheWinThenTheHouseCardAndItsCloseRequestsTheNext) {
    SimOptions o = Options("lvl16.json", AutoPolicy::Best, 3);
    o.sets = {{"From", "1"}};
    SimResult r = RunSim(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    ASSERT_EQ(r.report["result"], "white");
    const std::vector<std::string> expected{"request",
                                            "HandleInterstitialLoaded",
                                            "show",
                                            "house card shown: Two ways round",
                                            "HandleInterstitialOpened",
                                            "house card closed",
                                            "HandleInterstitialClosed",
                                            "request",
                                            "HandleInterstitialLoaded"};
    EXPECT_EQ(AdEvents(r.report), expected);
    const double result = r.report["resultTime"].get<double>();
    EXPECT_NEAR(AdTime(r.report, "show") - result, 2.0, 1.0 / 60 + 1e-6);
    // The level-complete panel comes in at the show and stays in full view for 1.5 s first.
    EXPECT_GE(AdTime(r.report, "house card shown: Two ways round") - AdTime(r.report, "show"), 1.5);
    EXPECT_NEAR(AdTime(r.report, "request"), 1.0, 1.0 / 60 + 1e-6) << "the first request a second after the start";

    // With a house that cannot fill, the level-complete panel comes alone.
    o.ads = AdsMode::Fails;
    r = RunSim(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(AdEvents(r.report), (std::vector<std::string>{"request", "HandleInterstitialFailedToLoad: No house card to show",
                                                             "not loaded, nothing shown"}));
}

// Every shipped level ends its rounds, whoever plays where: no line is left running for ever.
TEST(Sim, EveryShippedLevelEndsItsRoundsWhateverIsPlayed) {
    const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    ASSERT_TRUE(set.errors.empty());
    for (const LevelData& level : set.levels) {
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            for (int players : {1, 2}) {
                // Single-placement levels are played here with one player only, giving 10 runs for
                // such a level and 20 for a turn-based one.
                if (players == 2 && level.kind == LevelKind::SinglePlacement) continue;
                SimOptions o = Options("", AutoPolicy::Random, seed);
                // Replaces the fixture path made from the empty name with the shipped level's own
                // file.
                o.levelFile = level.file;
                o.players = players;
                o.autoBlack = AutoPolicy::Random;
                // A round still going after 90 s ends with a non-zero exit code, which is how a
                // line that never stops shows up below.
                o.maxSeconds = 90;
                const SimResult r = RunSim(o);
                EXPECT_EQ(r.exitCode, 0) << level.file << " seed " << seed << " players " << players << ": " << r.error;
            }
        }
    }
}

TEST(Sim, SinglePlacementStartsAllTenHeadsTogether) {
    const SimResult r = RunSim(Options("lvl21.json", AutoPolicy::Random, 6));
    ASSERT_EQ(r.exitCode, 0) << r.error;
    ASSERT_EQ(r.report["placements"].size(), 5u);
    const double secondTap = PlacementTime(r.report, "White 2");
    const std::vector<double> starts = TimesOf(r.report, "head", "starts");
    ASSERT_EQ(starts.size(), 10u);
    // Each head is measured against the same tap, so this also shows that they all start together.
    // Five dots with two heads each make the ten.
    for (double t : starts) EXPECT_NEAR(t - secondTap, 1.3, 1e-3);
    // The round starts as a turn-based one does, when the heads do.
    const std::vector<double> flow = TimesOf(r.report, "call", "StartFlow");
    ASSERT_EQ(flow.size(), 1u);
    // 1e-6 s is far less than a frame, so the call and the first head must fall in the same one.
    EXPECT_NEAR(flow[0], starts[0], 1e-6);
}

// Two heads that stop each other meet once: one spark and one sound for the pair, in the
// frame they stop.
TEST(Sim, HeadsThatMeetGiveOneSparkAPair) {
    const SimResult r = RunSim(Options("lvl12.json", AutoPolicy::Random, 4));
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const std::vector<double> stops = TimesOf(r.report, "head", "stops");
    const std::vector<double> meets = TimesOf(r.report, "feedback", "meet");
    ASSERT_FALSE(meets.empty());
    // A meeting stops two heads but adds one spark. A spark for each head would make the two
    // counts equal if every stop were a meeting.
    EXPECT_LT(meets.size(), stops.size()) << "both heads of a meeting stop, one spark shows";
    for (double t : meets) {
        EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [&](double s) { return std::fabs(s - t) < 1e-6; })) << t;
    }
}

TEST(Sim, ReportsJunctionClaimsAndStarPickups) {
    SimResult r = RunSim(Options("lvl14.json", AutoPolicy::Random, 3));
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_FALSE(r.report["junctions"].empty());
    r = RunSim(Options("lvl16.json", AutoPolicy::Random, 3));
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_FALSE(r.report["stars"].empty());
}

// A first visit of the stage 2 level: its introduction covers the board, the player waits,
// presses on through both steps, and then plays the round (white's first dot of two is "White 2").
TEST(Sim, TheStageIntroductionIsPressedThroughBeforeThePlayerTaps) {
    SimOptions o = Options("lvl12.json", AutoPolicy::First, 4);
    o.continueAfter = 1.0;
    const SimResult r = RunSim(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    std::vector<std::string> steps;
    for (const auto& t : r.report["tutorials"]) steps.push_back(t["text"]);
    EXPECT_EQ(steps, (std::vector<std::string>{"open", "step 2", "close", "closed"}));
    const auto& tutorials = r.report["tutorials"];
    // Stops before entry 3, the "closed" step, is read from a list that is too short.
    ASSERT_EQ(tutorials.size(), 4u);
    EXPECT_GT(PlacementTime(r.report, "White 2"), tutorials[3]["time"].get<double>()) << "no dot under the backdrop";
    EXPECT_EQ(r.report["prefs"]["tutos"], 1);
}

// A loop of straight sides plays the same whether its corners alone are given or its corners
// and the middles of its sides: a dot in the middle of a side runs along that side either way.
TEST(Sim, ASquareOfFourCornersPlaysAsTheSameSquareOfEightPoints) {
    // Builds the same level around any list of points, so the two files differ in the path's
    // points alone. The square runs from -2 to 2 on both axes; N, E, S and W lie in the middle of
    // its sides, and NW and SE on two of its corners.
    const auto square = [](const nlohmann::json& points) {
        return nlohmann::json{
            {"format", 1}, {"kind", "turn-based"}, {"key", "Square"}, {"turns", 2}, {"blRand", 1}, {"fillP", 0.1},
            {"Ads", 0}, {"pathft", {"Square", "Square", "Square"}},
            {"paths", {{{"name", "Square"}, {"points", points}}}},
            {"spots", {{{"name", "N"}, {"pos", {0, 2}}}, {{"name", "E"}, {"pos", {2, 0}}}, {{"name", "S"}, {"pos", {0, -2}}},
                       {{"name", "W"}, {"pos", {-2, 0}}}, {{"name", "NW"}, {"pos", {-2, 2}}}, {{"name", "SE"}, {"pos", {2, -2}}}}},
            {"candidates", {"N", "SE", "NW"}}};
    };
    const fs::path dir = fs::temp_directory_path() /
                         ("looptrail-square-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    const std::string four = (dir / "four.json").string(), eight = (dir / "eight.json").string();
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before RunSim reads it.
    std::ofstream(four) << square({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}).dump();
    std::ofstream(eight) << square({{-2, -2}, {0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}}).dump();
    // Black takes N, then SE; white's two taps.
    const struct {
        const char* what;
        Vec2 first, second;
    } cases[] = {
        {"south then east", {0, -2}, {2, 0}},
        {"west then south", {-2, 0}, {0, -2}},
        {"north-west then west", {-2, 2}, {-2, 0}},
    };
    for (const auto& c : cases) {
        SimOptions o;
        // The computer answers a white dot after 1.0 s, so black's second dot is down at about 2.5
        // s and white's turn has come again well before 4.0 s.
        o.taps = {{1.5, c.first}, {4.0, c.second}};
        o.levelFile = four;
        const SimResult a = RunSim(o);
        o.levelFile = eight;
        const SimResult b = RunSim(o);
        ASSERT_EQ(a.exitCode, 0) << c.what << ": " << a.error;
        ASSERT_EQ(b.exitCode, 0) << c.what << ": " << b.error;
        // Four dots mean that both taps hit a free spot; a missed tap would leave the two shapes
        // compared on a different round.
        ASSERT_EQ(a.report["placements"].size(), 4u) << c.what;
        EXPECT_EQ(a.report["result"], b.report["result"]) << c.what;
        EXPECT_NEAR(a.report["shares"]["white"].get<double>(), b.report["shares"]["white"].get<double>(), 1e-3) << c.what;
    }
    fs::remove_all(dir);
}

TEST(Sim, BadArgumentsAndBadLevelsAreRefusedInOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* contains;
    };
    const Case cases[] = {
        {{}, "no level file"},
        {{"a.json", "--players", "3"}, "--players"},
        {{"a.json", "--tap", "1.0:2"}, "--tap"},
        {{"a.json", "--set", "Multi=x"}, "--set"},
        {{"a.json", "--set", "Multi=99999999999"}, "32 bits"},
        {{"a.json", "--set", "csb=1e300"}, "--set csb"},
        {{"a.json", "--auto-white", "clever"}, "--auto-white"},
        {{"a.json", "--fps"}, "--fps needs a value"},
        {{"a.json", "--bogus"}, "unknown option"},
        {{"a.json", "--turn", "30"}, "--turn"},
        {{"a.json", "--turn", "360"}, "--turn"},
        {{"a.json", "--ads", "sometimes"}, "--ads must be loads, fails, never or none (got \"sometimes\")"},
        {{"a.json", "--game-services", "maybe"}, "--game-services must be signed-in, signed-out or failing (got \"maybe\")"},
        {{"a.json", "--auto-black", "best"}, "--auto-black must be first or random (got \"best\")"},
        {{"a.json", "b.json"}, "only one level file"},
        {{"a.json", "--close-ad", "-1"}, "--close-ad"},
        {{"a.json", "--continue-after", "soon"}, "--continue-after"},
        {{"a.json", "--think", "-2"}, "--think"},
        {{"a.json", "--think"}, "--think needs a value"},
    };
    for (const Case& c : cases) {
        SimOptions o;
        std::string error;
        EXPECT_FALSE(ParseSimArgs(c.args, o, error));
        EXPECT_NE(error.find(c.contains), std::string::npos) << error;
    }
    SimOptions o;
    o.levelFile = "no/such/level.json";
    const SimResult r = RunSim(o);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.error.find("no/such/level.json"), std::string::npos);
}

// A save kept aside is reported in the report's log and once on stderr, even while the strong
// white plays rounds of its own to choose its spots; a path that is not UTF-8 is written with
// replacements.
TEST(Sim, WarningsReachTheReportAndStderrOnceAsUtf8) {
    const fs::path dir = fs::temp_directory_path() / ("looptrail-sim-warn-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The bytes ff and fe cannot occur in UTF-8, so each becomes one replacement character, and
    // the report has to show two of them.
    const std::string prefs = (dir / "save\xff\xfe.json").string();
    // The object is never closed, so the file does not parse as JSON and the save is set aside
    // with a warning.
    std::ofstream(prefs) << "{ torn";

    // The Best policy replays the round to choose white's spots, which is what could repeat the
    // warning.
    SimOptions o = Options("lvl12.json", AutoPolicy::Best, 7);
    o.prefsFile = prefs;
    Log::SetEchoWarnings(true);
    ::testing::internal::CaptureStderr();
    const SimResult r = RunSim(o);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The echo setting is shared by the whole process. It and the directory are put back before
    // the first ASSERT, which could leave the test early.
    Log::SetEchoWarnings(false);
    fs::remove_all(dir);

    ASSERT_EQ(r.exitCode, 0) << r.error;
    std::string text;
    ASSERT_NO_THROW(text = r.report.dump());  // the strict writer throws on bytes that are not UTF-8
    EXPECT_NE(text.find("kept it as"), std::string::npos) << text;
    EXPECT_NE(text.find("save\ufffd\ufffd.json"), std::string::npos) << text;
    const size_t first = err.find("kept it as");
    ASSERT_NE(first, std::string::npos) << err;
    // The search resumes one character past the first hit, so finding nothing proves that the
    // warning was printed exactly once.
    EXPECT_EQ(err.find("kept it as", first + 1), std::string::npos) << err;
}

TEST(Sim, ARoundWithNobodyTappingRunsOutOfTime) {
    SimOptions o = Options("lvl11.json");
    // With no policy and no taps white's dot never comes, and the round waits until maxSeconds
    // ends it.
    o.autoWhite.reset();
    o.maxSeconds = 5;
    const SimResult r = RunSim(o);
    EXPECT_EQ(r.exitCode, 4);
    // The report is filled in even though the exit code is not 0.
    EXPECT_EQ(r.report["result"], "none");
}

// A long run of rounds in one process, as the soak plays them: each round's report carries
// its own round's log, and the process keeps only the newest lines.
TEST(SimLog, EachRoundReportsItsOwnLinesAndTheProcessKeepsABoundedLog) {
    Log::Clear();
    const LevelLoad load = LoadLevelFile(Level("lvl12.json"));
    ASSERT_TRUE(load.level) << load.error->Line();
    SimOptions o = Options("lvl12.json");
    o.prefsFile = "";  // every round says once that its store stays in memory
    o.services = ServicesMode::Failing;  // and keeps no profile beside it
    std::vector<size_t> lines;
    for (int round = 0; round < 3; ++round) {
        o.seed = 1 + static_cast<uint64_t>(round);
        const SimResult r = RunSimLevel(o, *load.level);
        ASSERT_EQ(r.exitCode, 0) << r.error;
        int said = 0;
        for (const auto& l : r.report["log"]) said += l.get<std::string>().find("stay in memory only") != std::string::npos;
        EXPECT_EQ(said, 1) << "round " << round << ": " << r.report["log"].dump();
        lines.push_back(r.report["log"].size());
    }
    EXPECT_EQ(lines[2], lines[0]) << "the third round's log is as long as the first's";

    for (size_t i = 0; i < Log::kMaxLines + 25; ++i) Log::Info("line " + std::to_string(i));
    ASSERT_EQ(Log::Lines().size(), Log::kMaxLines);
    EXPECT_EQ(Log::Lines().front().text, "line 25") << "the oldest went first";
    uint64_t dropped = 0;
    EXPECT_EQ(Log::Since(Log::Written() - 10, &dropped).size(), 10u);
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(Log::Since(Log::Written() - Log::kMaxLines - 7, &dropped).size(), Log::kMaxLines);
    EXPECT_EQ(dropped, 7u);
    const uint64_t mark = Log::Written();
    Log::Info("before a clear");
    Log::Clear();
    Log::Info("after it");
    EXPECT_EQ(Log::Since(mark - 3, &dropped).size(), 1u);
    EXPECT_EQ(dropped, 0u) << "what a clear took is not missing";
    Log::Clear();
}

}  // namespace
}  // namespace lt
