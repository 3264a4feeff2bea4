// The level set's balance: the exact figures (a random white, the best fixed order of spots,
// the replies on a level of one dot a side), the board's figures, and the committed balance
// results of the shipped levels, which must belong to the level files and to the strong
// white's code as they are, and meet the bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/menu_order.h"
#include "levels/round_play.h"
#include "levels/strong_table.h"
#include "levels/white_search.h"
#include "platform/random.h"
#include "tools/levels/balance.h"
#include "levels/board_figures.h"
#include "levels/exact_play.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

std::string Fixture(const std::string& name) { return std::string(LOOPTRAIL_TEST_DATA_DIR) + "/level-tool/" + name; }

LevelData LoadFixture(const std::string& name) {
    LevelLoad load = LoadLevelFile(Fixture(name));
    EXPECT_FALSE(load.error) << load.error->Line();
    return load.level ? *load.level : LevelData{};
}

EndStates AllPlayed(const LevelData& level) {
    EndStates ends(level);
    ends.Add(ends.Play(ends.LeavesUnder(0, ends.Choices())));
    return ends;
}

// --- exact figures -------------------------------------------------------------------------------

// The end states read a first choice and a reply of white's at a time are those read a first
// choice at a time: the check reads them so, a short step each.
TEST(ExactPlay, EndStatesUnderEachReplyMakeThoseUnderTheChoice) {
    // One dot a side, two, and single placement (whose first choice is black's three dots).
    for (const std::string name : {"longway.json", "plain.json", "../levels/lvl21.json", "../levels/lvl27.json", "../levels/lvl312.json"}) {
        const LevelData level = LoadFixture(name);
        const EndStates ends(level);
        ASSERT_GT(ends.Choices(), 0u) << name;
        for (size_t c = 0; c < ends.Choices(); ++c) {
            std::vector<std::vector<int>> parts;
            const size_t replies = ends.RepliesTo(c);
            EXPECT_GE(replies, 1u);
            for (size_t r = 0; r < replies; ++r) {
                std::vector<std::vector<int>> some = ends.LeavesUnderReply(c, r);
                EXPECT_FALSE(some.empty()) << name << " " << c << " " << r;
                // Each once: the check counts them against the most it measures.
                EXPECT_TRUE(std::is_sorted(some.begin(), some.end()));
                EXPECT_EQ(std::set<std::vector<int>>(some.begin(), some.end()).size(), some.size()) << name << " " << c << " " << r;
                parts.insert(parts.end(), some.begin(), some.end());
            }
            EXPECT_TRUE(ends.LeavesUnderReply(c, replies).empty());
            std::sort(parts.begin(), parts.end());
            parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
            EXPECT_EQ(parts, ends.LeavesUnder(c, c + 1)) << name << " " << c;
        }
    }
}

// A round played on the board alone, without the interface over it, is the round the whole
// screen plays: the same dots, the same result and shares.
TEST(ExactPlay, ARoundOnTheBoardAlonePlaysAsOnTheWholeScreen) {
    for (const std::string name : {"longway.json", "plain.json"}) {
        const LevelData level = LoadFixture(name);
        const EndStates ends(level);
        for (const std::vector<int>& leaf : ends.LeavesUnder(0, ends.Choices())) {
            const EndStates::Played whole = ends.PlayOne(leaf), board = ends.PlayOne(leaf, RoundScreen::BoardOnly);
            EXPECT_NE(whole.outcome, Outcome::None) << name << ": " << whole.error;
            EXPECT_EQ(board.key, whole.key);
            EXPECT_EQ(board.outcome, whole.outcome) << name << " " << whole.key;
        }
        const WhiteChooser last = [](const WhiteTurn& turn) { return turn.open.back(); };
        for (const uint64_t seed : {1u, 2u, 3u}) {
            const RoundOutcome whole = PlayRound(level, seed, last), board = PlayRound(level, seed, last, RoundScreen::BoardOnly);
            ASSERT_EQ(board.dots.size(), whole.dots.size()) << name << " " << seed;
            for (size_t i = 0; i < whole.dots.size(); ++i) EXPECT_EQ(board.dots[i].spot, whole.dots[i].spot) << name << " " << seed;
            EXPECT_EQ(board.result, whole.result);
            EXPECT_DOUBLE_EQ(board.white, whole.white);
        }
    }
}

// The long loop's one spot: black takes it in one draw of five, and then every reply loses.
TEST(ExactPlay, OneDotLevelTheComputersFirstChoicesAndWhitesReplies) {
    const LevelData level = LoadFixture("longway.json");
    const EndStates ends = AllPlayed(level);
    EXPECT_EQ(ends.Choices(), 5u);
    EXPECT_EQ(ends.Known(), 5u * 4u);
    EXPECT_TRUE(ends.Problem().empty()) << ends.Problem();
    const std::vector<EndStates::FirstChoice> choices = ends.OneDotChoices();
    ASSERT_EQ(choices.size(), 5u);
    for (const EndStates::FirstChoice& c : choices) {
        EXPECT_NEAR(c.chance, 0.2, 1e-12);
        EXPECT_EQ(c.safeReply, c.black != "Out") << c.black;
    }
    // The fixed order "the long loop first" is as good as any white can be.
    const EndStates::FixedOrder fixed = ends.BestFixedOrder();
    EXPECT_NEAR(fixed.win, 0.8, 1e-9);
    ASSERT_FALSE(fixed.order.empty());
    EXPECT_EQ(fixed.order.front(), "Out");

    const LevelBalance b = BalanceLevel(level, 10);
    EXPECT_EQ(b.hopeless, std::vector<std::string>{"Out"});
    EXPECT_EQ(b.RepliesOffTheCommonest(), 1) << "the long loop is the key spot: the reply differs only when black has it";
}

// The exact expectation of a random white is what a random white wins when it plays.
TEST(ExactPlay, TheRandomWhitesExactChancesAreWhatItWinsOverManyRounds) {
    for (const char* name : {"longway.json", "plain.json"}) {
        SCOPED_TRACE(name);
        const LevelData level = LoadFixture(name);
        const EndStates::Chances exact = AllPlayed(level).RandomWhite();
        constexpr int kRounds = 300;
        int wins = 0, draws = 0;
        for (int seed = 1; seed <= kRounds; ++seed) {
            Random choices(static_cast<uint64_t>(seed) * 7919u + 17u);
            const WhiteChooser random = [&](const WhiteTurn& turn) {
                return turn.open[static_cast<size_t>(choices.Range(0, static_cast<int>(turn.open.size())))];
            };
            const RoundOutcome r = PlayRound(level, static_cast<uint64_t>(seed), random);
            wins += r.result == Outcome::White;
            draws += r.result == Outcome::Draw;
        }
        // Three standard deviations of 300 rounds at most.
        EXPECT_NEAR(static_cast<double>(wins) / kRounds, exact.win, 0.087);
        EXPECT_NEAR(static_cast<double>(draws) / kRounds, exact.draw, 0.087);
    }
}

// A white that ignores black can do no better than the strong one, and no worse than random.
TEST(ExactPlay, TheBestFixedOrderLiesBetweenRandomAndStrongPlay) {
    const LevelData level = LoadFixture("plain.json");
    const EndStates ends = AllPlayed(level);
    const EndStates::FixedOrder fixed = ends.BestFixedOrder();
    EXPECT_GE(fixed.win + 1e-9, ends.RandomWhite().win);
    WhiteSearch search(level);
    EXPECT_LE(fixed.win, search.ExpectedValue() + 1e-9);
    EXPECT_FALSE(fixed.order.empty());
}

// --- the board -----------------------------------------------------------------------------------

TEST(BoardFigures, ABoardTurnedAndMirroredIsANearDuplicateAndAMovedSpotIsNot) {
    const LevelData level = LoadFixture("longway.json");
    LevelData turned = level;
    for (LevelPath& p : turned.paths) {
        for (Vec3& q : p.points) q = {-Rotate(q.Xy(), 135.0f).x, Rotate(q.Xy(), 135.0f).y, q.z};
    }
    for (LevelSpot& s : turned.spots) {
        const Vec2 r = Rotate(s.position.Xy(), 135.0f);
        s.position = {-r.x, r.y, s.position.z};
    }
    EXPECT_LT(BoardDistance(level, turned, 1.0), 0.01);
    LevelData moved = level;
    moved.spots[0].position.x += 0.3f;
    const double d = BoardDistance(level, moved, 1.0);
    EXPECT_GT(d, kNearDuplicate);
    EXPECT_LT(d, 0.31);
}

TEST(BoardFigures, ARingIsACircleAndASquareIsNot) {
    LevelData level = LoadFixture("longway.json");
    EXPECT_TRUE(OuterIsCircle(level));
    LevelPath square;
    square.name = "Square";
    for (int i = 0; i <= 40; ++i) square.points.push_back({-2.0f + 0.1f * static_cast<float>(i), 2.0f, 0.0f});
    for (int i = 0; i <= 40; ++i) square.points.push_back({2.0f, 2.0f - 0.1f * static_cast<float>(i), 0.0f});
    for (int i = 0; i <= 40; ++i) square.points.push_back({2.0f - 0.1f * static_cast<float>(i), -2.0f, 0.0f});
    for (int i = 0; i <= 40; ++i) square.points.push_back({-2.0f, -2.0f + 0.1f * static_cast<float>(i), 0.0f});
    level.paths.push_back(square);
    EXPECT_EQ(OuterPath(level)->name, "Square");
    EXPECT_FALSE(OuterIsCircle(level));
}

TEST(BoardFigures, SpotsCloserThanAFingerOnTheScreenAreFoundButStackedFloorsAreNot) {
    LevelData level = LoadFixture("longway.json");
    level.cameraSize = 5.0f;  // 192 px a unit
    LevelSpot near = level.spots[1];
    near.name = "Near";
    near.position.x += 0.3f;  // 58 px
    level.spots.push_back(near);
    SpotGap gap = ClosestSpots(level);
    EXPECT_NEAR(gap.pixels, 57.6, 0.5);
    EXPECT_EQ(gap.second, "Near");
    level.spots.back().position = level.spots[1].position;
    level.spots.back().layer = "Floor2";
    gap = ClosestSpots(level);
    EXPECT_GT(gap.pixels, kMinSpotGapPixels);
}

// --- the bars ------------------------------------------------------------------------------------

LevelBalance Passing(const std::string& key, int dots, double random) {
    LevelBalance b;
    b.key = key;
    b.kind = "turn-based";
    b.dots = dots;
    b.strong.rounds = 200;
    b.strong.wins = 160;
    b.strong.losses = 40;
    b.randomWin = random;
    b.fixedWin = 0.5;
    b.spotGap = 100.0;
    b.nearest = 1.0;
    b.mechanics = AllMechanics();
    return b;
}

struct BarCase {
    const char* name;
    std::function<void(LevelBalance&)> change;
    const char* missed;  // a part of the line that names the miss
    size_t level = 4;    // the level changed: the second pack's two-dot one
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class Bars : public ::testing::TestWithParam<BarCase> {};

TEST_P(Bars, EachBarIsMissedOnItsOwn) {
    std::vector<LevelBalance> levels;
    std::vector<MenuPlace> places;
    // Two packs of one-dot, two-dot and single-placement levels that meet every bar.
    for (int pack = 0; pack < 2; ++pack) {
        for (int i = 0; i < 3; ++i) {
            LevelBalance b = Passing("L" + std::to_string(pack) + std::to_string(i), i == 0 ? 1 : 2, 0.30 - 0.1 * pack);
            if (i == 0) {
                b.blackChoices = {"A", "B", "C"};
                b.strongReplies = {"B", "C", "A"};
            }
            if (i == 2) b.kind = "single-placement";
            b.strong.wins = 170 - 10 * pack;
            b.strong.losses = 200 - b.strong.wins;
            b.circle = false;
            levels.push_back(b);
            places.push_back({pack, pack * 3 + i});
        }
    }
    levels[0].tutorial = "first-level";
    levels[1].tutorial = "stage-2";
    const BalanceSummary clean = Summarise(levels, places);
    // 30 shapes that are not circles would need 30 levels: that bar alone is missed here.
    ASSERT_EQ(clean.failures.size(), 1u) << clean.failures.front();
    GetParam().change(levels[GetParam().level]);
    const BalanceSummary s = Summarise(levels, places);
    const bool named = std::any_of(s.failures.begin(), s.failures.end(),
                                   [&](const std::string& f) { return f.find(GetParam().missed) != std::string::npos; });
    EXPECT_TRUE(named) << "missing: " << GetParam().missed;
    EXPECT_GE(s.failures.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    OneLevel, Bars,
    testing::Values(
        BarCase{"StrongWinsTooOften", [](LevelBalance& b) { b.strong.wins = 195, b.strong.losses = 5; }, "not 60 to 95 %"},
        BarCase{"StrongDrawsTooOften", [](LevelBalance& b) { b.strong.draws = 40, b.strong.losses = 0; }, "not under 20 %"},
        BarCase{"RandomTooCloseToStrong", [](LevelBalance& b) { b.randomWin = 0.7; }, "not 30 points under"},
        BarCase{"AFixedOrderWinsAsMuch", [](LevelBalance& b) { b.fixedWin = 0.79; }, "one fixed order of spots"},
        BarCase{"RandomDrawsTooOften", [](LevelBalance& b) { b.randomDraw = 0.45; }, "random play draws"},
        BarCase{"SpotsTooClose", [](LevelBalance& b) { b.spotGap = 60.0, b.closestSpots = "A and B"; }, "px apart"},
        BarCase{"ANearDuplicateBoard", [](LevelBalance& b) { b.nearest = 0.05, b.nearestKey = "L00"; }, "near-duplicate"},
        BarCase{"ASinglePlacementLevelBeforeATurnBasedOne", [](LevelBalance& b) { b.kind = "single-placement"; },
                "does not end with its single-placement", 3},
        BarCase{"AHarderPackForBeginnersIsNotEnoughHarder", [](LevelBalance& b) { b.randomWin = 0.6; }, "random play's mean"},
        BarCase{"AMechanicMissingFromALaterPack", [](LevelBalance& b) { b.mechanics = {}; }, "use it, under 3"}),
    [](const testing::TestParamInfo<BarCase>& c) { return std::string(c.param.name); });

TEST(Bars, OneDotLevelsNeedARepliesForEveryChoiceAndNoKeySpot) {
    std::vector<LevelBalance> levels = {Passing("A", 1, 0.3)};
    levels[0].tutorial = "first-level";
    levels[0].blackChoices = {"P", "Q", "R", "S"};
    levels[0].strongReplies = {"Q", "P", "P", "P"};
    levels[0].hopeless = {"P"};
    const BalanceSummary s = Summarise(levels, {{0, 0}});
    const auto has = [&](const std::string& text) {
        return std::any_of(s.failures.begin(), s.failures.end(), [&](const std::string& f) { return f.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("when the computer takes P, every reply loses"));
    EXPECT_TRUE(has("a key spot"));
}

// --- the committed results -----------------------------------------------------------------------

std::string ShippedResults() { return std::string(LOOPTRAIL_SOURCE_DIR) + "/levels/balance.json"; }
std::string KnownMisses() { return std::string(LOOPTRAIL_SOURCE_DIR) + "/levels/balance-misses.txt"; }

ordered_json ReadJson(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return ordered_json::parse(text.str(), nullptr, false);
}

// The shipped results were played with the strong white's code as it is, on the level files
// as they are: a level changed without a new balance run fails here, by name.
TEST(ShippedBalance, BelongsToTheLevelFilesAndTheStrongWhitesCode) {
    const ordered_json j = ReadJson(ShippedResults());
    ASSERT_FALSE(j.is_discarded()) << ShippedResults() << ": not JSON; run scripts/balance.sh";
    EXPECT_EQ(j.value("strongPlayerVersion", ""), StrongPlayerVersion())
        << "the strong white's code has changed since the balance run: run scripts/balance.sh";
    EXPECT_GE(j.value("seeds", 0), 200);
    std::map<std::string, std::string> fingerprints;
    for (const auto& l : j.at("levels")) fingerprints[l.at("key").get<std::string>()] = l.at("fingerprint").get<std::string>();
    const MenuOrderLoad order = LoadMenuOrder(DefaultLevelDir() + "/menu-order.txt");
    ASSERT_FALSE(order.error) << *order.error;
    EXPECT_EQ(fingerprints.size(), order.keys.size());
    for (const std::string& key : order.keys) {
        std::string lower = key;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string file = DefaultLevelDir() + "/" + lower + ".json";
        const auto it = fingerprints.find(key);
        ASSERT_NE(it, fingerprints.end()) << key << " has no balance results: run scripts/balance.sh";
        EXPECT_EQ(it->second, LevelFingerprint(file)) << file << " changed since the balance run: run scripts/balance.sh";
    }
}

// The bars read from the shipped results, as the balance run reads them: every miss is one
// the level set is known to have (levels/balance-misses.txt), and every known one still a miss.
TEST(ShippedBalance, MeetsTheBarsButForTheKnownMisses) {
    const ordered_json j = ReadJson(ShippedResults());
    ASSERT_FALSE(j.is_discarded());
    std::vector<LevelBalance> levels;
    std::vector<MenuPlace> places;
    for (const auto& l : j.at("levels")) {
        std::string error;
        const std::optional<LevelBalance> b = BalanceFromJson(l, error);
        ASSERT_TRUE(b.has_value()) << l.value("key", "?") << ": " << error;
        levels.push_back(*b);
        const int index = l.value("menuIndex", 0) - 1;
        places.push_back({index >= 0 ? index / 24 : -1, index});
    }
    const BalanceSummary s = Summarise(levels, places);
    std::vector<std::string> known;
    std::ifstream in(KnownMisses());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') known.push_back(line);
    }
    std::vector<std::string> missed = s.failures;
    std::sort(missed.begin(), missed.end());
    std::sort(known.begin(), known.end());
    std::vector<std::string> unknown, fixed;
    std::set_difference(missed.begin(), missed.end(), known.begin(), known.end(), std::back_inserter(unknown));
    std::set_difference(known.begin(), known.end(), missed.begin(), missed.end(), std::back_inserter(fixed));
    for (const std::string& f : unknown) ADD_FAILURE() << "missed: " << f;
    for (const std::string& f : fixed) ADD_FAILURE() << "no longer missed (take it out of levels/balance-misses.txt): " << f;
}

}  // namespace
}  // namespace lt
