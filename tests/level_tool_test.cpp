// The level tool: what `check` refuses (a small fixture per rule), the computer's draws as
// the strong player weighs them against the draws the game's computer makes, the strong and
// the random player on a level whose answer is known, the rounds a run takes, and the
// contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_view.h"
#include "levels/menu_order.h"
#include "platform/random.h"
#include "platform/recording_canvas.h"
#include "presentation/pictures.h"
#include "tools/levels/balance.h"
#include "levels/black_draws.h"
#include "tools/levels/contact_sheet.h"
#include "levels/level_check.h"
#include "tools/levels/level_tool.h"
#include "tests/test_levels.h"
#include "levels/round_play.h"

namespace lt {
namespace {

std::string Fixture(const std::string& name) { return std::string(LOOPTRAIL_TEST_DATA_DIR) + "/level-tool/" + name; }

LevelData LoadFixture(const std::string& name) {
    // `load.error->Line()` is evaluated only when the expectation fails, so the error is never
    // dereferenced when there is none. A refused file fails the test but still returns an empty
    // `LevelData`, which lets the caller run on without reading an empty optional.
    LevelLoad load = LoadLevelFile(Fixture(name));
    EXPECT_FALSE(load.error) << load.error->Line();
    return load.level ? *load.level : LevelData{};
}

std::vector<std::string> Lines(const std::vector<CheckProblem>& problems) {
    std::vector<std::string> lines;
    for (const CheckProblem& p : problems) lines.push_back(p.Line());
    return lines;
}

// Plain substring search, so a case may give just the start of a message and leave out the
// measured numbers that follow. With no lines at all the answer is false.
bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// --- check -----------------------------------------------------------------------------------

TEST(LevelCheck, APlainLevelPasses) {
    const std::vector<std::string> lines = Lines(CheckLevelFile(Fixture("plain.json")));
    EXPECT_TRUE(lines.empty()) << Joined(lines);
}

struct RuleCase {
    const char* name;
    const char* fixture;
    const char* expected;  // a line naming the file and the field
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `RuleCase`. It makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class CheckRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CheckRule, RefusesWithALineNamingFileAndField) {
    const RuleCase& c = GetParam();
    const std::vector<std::string> lines = Lines(CheckLevelFile(Fixture(c.fixture)));
    // One matching line is enough: a fixture may break further rules without failing here. The
    // full path and ": " come before the expected text, so a message about another file can't
    // match.
    EXPECT_TRUE(AnyContains(lines, Fixture(c.fixture) + ": " + c.expected)) << Joined(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CheckRule,
    ::testing::Values(
        RuleCase{"LoaderRefusal", "refused.json", "spots[0].pos: lies 0.50 units from path \"Ring\""},
        RuleCase{"SpotsOfOneFloorTooClose", "crowded.json", "spots[6].pos: lies 0.28 units from spots[0] (\"S0\") on the same floor"},
        RuleCase{"SpotUnderAnotherTapArea", "hidden.json", "spots[6].pos: lies under the tap area of spots[1] (\"S1\")"},
        RuleCase{"JunctionLinesThatNeverStop", "runaway.json", "junctions[0].heads: when a second-floor black line claims it"},
        RuleCase{"JunctionDrawnOverASpot", "covered.json",
                 "junctions[0].pos: the junction \"Stem\" is drawn over the spot \"S1\" (spots[1]): their centres lie 0.00 "
                 "units apart and their marks need 0.42"},
        RuleCase{"StarDrawnOverASpot", "covered.json", "stars[0].pos: the star \"Shine\" is drawn over the spot \"S4\" (spots[4])"},
        RuleCase{"SpotsOfTwoFloorsDrawnOverEachOther", "covered.json",
                 "spots[6].pos: the spot \"Up\" is drawn over the spot \"S0\" (spots[0]): their centres lie 0.45 units apart "
                 "and their marks need 0.50"},
        RuleCase{"NoTurkishTitle", "untitled.json", "titleTr: is missing"},
        RuleCase{"TitleWiderThanTheScreen", "wordy.json", "title: is too long to show"}),
    [](const ::testing::TestParamInfo<RuleCase>& p) { return std::string(p.param.name); });

// The loader fits the view to the shape, so a level it reads always fits; a view kept too
// close shows what the rule catches.
TEST(LevelCheck, FindsWhatLeavesThePlayAreaAtSomeTurn) {
    LevelData level = LoadFixture("plain.json");
    // Set after loading, because the loader would have fitted the view again. `CheckLevel` takes
    // the level as it stands in memory, with no file read in between.
    level.cameraSize = 4.0f;
    const std::vector<std::string> lines = Lines(CheckLevel(level));
    EXPECT_TRUE(AnyContains(lines, "spots[0].pos: leaves the play area by")) << Joined(lines);
    EXPECT_TRUE(AnyContains(lines, "when the view is turned")) << Joined(lines);
}

// A spot drawn where the interface draws, wherever the level screen puts its parts.
TEST(LevelCheck, FindsASpotUnderTheInterface) {
    LevelData level = LoadFixture("plain.json");
    const InterfaceSeen seen = InterfaceDuringRound(level, 2);
    // Both assertions have to come before `front()`, which is undefined on an empty vector.
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    ASSERT_FALSE(seen.boxes.empty());
    const InterfaceBox& over = seen.boxes.front();
    const Vec2 centre = kLogicalScreen * 0.5f;
    // `cameraSize` is half the height of the view in world units, so it is divided by half the
    // screen's height in pixels. For example, a size of 4 on a screen 1600 pixels high would give
    // 4 / 800 = 0.005 units a pixel.
    const float perPixel = level.cameraSize / (kLogicalScreen.y * 0.5f);
    const Vec2 mid{(over.left + over.right) * 0.5f, (over.top + over.bottom) * 0.5f};
    LevelSpot spot;
    spot.name = "UnderIt";
    // The way from screen to world: the offset from the screen's centre, scaled. The subtraction
    // is reversed for y because pixels count downward and world units upward. No turn is applied,
    // which is why the message expected below is the one for 0°.
    spot.position = {(mid.x - centre.x) * perPixel, (centre.y - mid.y) * perPixel, 0.0f};
    // Appended after the fixture's six spots, S0 to S5, so it becomes `spots[6]`, the index the
    // expected message names. Adding a spot to plain.json would shift it.
    level.spots.push_back(spot);
    const std::vector<std::string> lines = Lines(CheckLevel(level));
    EXPECT_TRUE(AnyContains(lines, "spots[6].pos: lies under the interface (\"" + over.name + "\") when the view is turned 0°"))
        << Joined(lines);
}

// A name from the file reaches the terminal as text on one line, however it was written.
TEST(LevelCheck, NamesInItsLinesAreEscaped) {
    LevelData level = LoadFixture("plain.json");
    LevelStar star;
    star.name = "Star\n\x1b[2J";
    star.position = level.spots[1].position;
    level.stars.push_back(star);
    const std::vector<std::string> lines = Lines(CheckLevel(level));
    EXPECT_TRUE(AnyContains(lines, "stars[0].pos: the star \"Star\\n\\u001b[2J\" is drawn over the spot \"S1\"")) << Joined(lines);
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) << line;
    }
}

TEST(LevelCheck, TheCommandRefusesKeysTwiceAndKeysOutsideTheMenuOrder) {
    const std::string order = testing::TempDir() + "/level-tool-order.txt";
    {
        // The inner block closes the stream, and so writes the file out, before the command opens
        // it.
        std::ofstream out(order);
        out << "Plain\n";
    }
    std::ostringstream out, err;
    // One run sets off both rules: plain.json given twice repeats its key, and the key of
    // untitled.json is absent from the order file, which lists just "Plain". The repeated file
    // still counts toward the three levels checked.
    const int code = RunLevelTool({"check", Fixture("plain.json"), Fixture("plain.json"), Fixture("untitled.json"), "--order", order},
                                  out, err, {});
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("plain.json: key: \"Plain\" is already the key of"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("untitled.json: key: \"Untitled\" is not in the menu order"), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("checked 3 levels"), std::string::npos) << out.str();
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Every round of two dots on a level of one dot a side: a ring of four spots and a smaller
// loop inside of three, the computer drawing from two spots of each. Two dots on one ring
// share it evenly; a dot alone on the larger loop wins.
TEST(LevelReplies, EveryFirstChoiceMeetsEveryReplyOnce) {
    std::ostringstream out, err;
    ASSERT_EQ(RunLevelTool({"replies", FixtureLevelDir() + "/lvl11.json", "--jobs", "2"}, out, err, {}), 0) << err.str();
    std::vector<std::string> lines = TextLines(out.str());
    ASSERT_EQ(lines.size(), 1u + 7u * 6u) << out.str();
    EXPECT_EQ(lines[0], "level\tblack\tdrawn\twhite\tresult\tmargin");
    std::set<std::pair<std::string, std::string>> seen;
    std::map<std::string, std::string> drawn;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f;
        std::istringstream row(lines[i]);
        for (std::string cell; std::getline(row, cell, '\t');) f.push_back(cell);
        ASSERT_EQ(f.size(), 6u) << lines[i];
        EXPECT_EQ(f[0], "Lvl11");
        EXPECT_NE(f[1], f[3]) << "no reply on the computer's own spot";
        EXPECT_TRUE(seen.insert({f[1], f[3]}).second) << lines[i];
        drawn[f[1]] = f[2];
        if (f[1] == "Top" && f[3] == "Bottom") {
            EXPECT_EQ(f[4] + " " + f[5], "draw +0.0000");
        }
        if (f[1] == "InnerTop" && f[3] == "Top") {
            EXPECT_EQ(f[4], "white") << lines[i];
        }
        if (f[1] == "Top" && f[3] == "InnerLeft") {
            EXPECT_EQ(f[4], "black") << lines[i];
        }
    }
    const std::map<std::string, std::string> expected{{"InnerTop", "yes"}, {"InnerRight", "yes"}, {"InnerLeft", "yes"}, {"Bottom", "yes"},
                                                      {"Top", "no"},       {"Right", "no"},      {"Left", "no"}};
    EXPECT_EQ(drawn, expected);
}

TEST(LevelReplies, ALevelOfMoreDotsIsRefusedInOneLine) {
    std::ostringstream out, err;
    EXPECT_EQ(RunLevelTool({"replies", Fixture("plain.json")}, out, err, {}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("plain.json: turns: replies are for levels of one dot a side"), std::string::npos) << err.str();
    EXPECT_EQ(TextLines(err.str()).size(), 1u) << err.str();
}

TEST(LevelCheck, TheCommandPassesAGoodLevelAndRefusesBadArguments) {
    std::ostringstream out, err;
    // The exit codes these tests hold the command to: 0 when the levels pass, 1 when a level is
    // refused, 2 when the arguments themselves can't be used.
    EXPECT_EQ(RunLevelTool({"check", Fixture("plain.json")}, out, err, {}), 0) << err.str();
    EXPECT_NE(out.str().find("every one passes"), std::string::npos);
    // In turn: no command, an unknown command, a check without files, a balance over zero seeds,
    // and a sheet given nothing but a level. The files named here don't matter, as the arguments
    // are refused with code 2 either way.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"weigh", "a.json"}, {"check"}, {"balance", "a.json", "--seeds", "0"}, {"sheet", "a.json"}}) {
        std::ostringstream o, e;
        EXPECT_EQ(RunLevelTool(args, o, e, {}), 2) << Joined(args);
        EXPECT_NE(e.str().find("looptrail-levels: "), std::string::npos) << e.str();
    }
}

// --- the shipped levels ------------------------------------------------------------------------

// Every level the game ships passes check and has its place in the menu order, so completing
// the one before it opens it: three packs of 24, each from 1 dot a side to 3, then its
// single-placement levels, with the stage introductions on the levels that open stages 2 and 3.
TEST(ShippedLevels, EveryOnePassesCheckAndHasItsPlaceInTheMenuOrder) {
    const MenuOrderLoad order = LoadMenuOrder(DefaultMenuOrderFile());
    ASSERT_FALSE(order.error) << *order.error;
    // Fatal, like the size check on the menu entries below, because the loops that follow index by
    // pack and place and would run past the end of a shorter list.
    ASSERT_EQ(order.keys.size(), static_cast<size_t>(kMaxMenuLevels));
    EXPECT_EQ(order.keys.front(), "Lvl11");
    const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    for (const LevelError& e : set.errors) ADD_FAILURE() << e.Line();
    const MenuLevels menu = ArrangeMenu(order.keys, set);
    for (const std::string& p : menu.problems) ADD_FAILURE() << p;
    ASSERT_EQ(menu.entries.size(), order.keys.size());
    // The entries already match the keys in number; this adds the other direction, so a level file
    // that no key names is caught too.
    EXPECT_EQ(set.levels.size(), order.keys.size()) << "every level file is in the order";

    std::map<int, int> introductions;  // stage: menu place
    for (size_t i = 0; i < menu.entries.size(); ++i) {
        const MenuEntry& e = menu.entries[i];
        ASSERT_TRUE(e.level.has_value()) << e.key << " has no level";
        const LevelData& level = *e.level;
        for (const std::string& line : Lines(CheckLevel(level))) ADD_FAILURE() << line;
        // What a completion opens: the next level, or at a pack's end the next pack's page.
        const bool packEnd = (i + 1) % kLevelsPerPack == 0;
        // With 24 levels a pack, place 23 ends the first pack and must lead to pack 24 / 24 = 1,
        // place 47 to pack 2 and place 71 to 3, one past the last pack. Since the last level of
        // all is a pack's end, the other branch never looks beyond the final entry.
        if (packEnd) {
            EXPECT_EQ(level.nextPack, static_cast<int>((i + 1) / kLevelsPerPack)) << e.key;
        } else {
            EXPECT_EQ(level.nextScene, menu.entries[i + 1].level->scene) << e.key;
        }
        if (level.tutorial == LevelTutorial::Stage2) introductions[2] = static_cast<int>(i);
        if (level.tutorial == LevelTutorial::Stage3) introductions[3] = static_cast<int>(i);
        // Compares two truths, so it fails both when the first level lacks its introduction and
        // when a later level has it.
        EXPECT_EQ(level.tutorial == LevelTutorial::FirstLevel, i == 0) << e.key;
    }
    // Stages in order within each pack.
    for (size_t pack = 0; pack < static_cast<size_t>(kPackCount); ++pack) {
        int stage = 1;
        for (size_t i = pack * kLevelsPerPack; i < (pack + 1) * kLevelsPerPack; ++i) {
            const LevelData& level = *menu.entries[i].level;
            // Single-placement levels count as stage 4, after the turn-based levels of one to
            // three dots. A pack may run 1, 1, 2, 3, 4; a 2 after a 3 fails. The stage starts
            // again at 1 with each pack.
            const int now = level.kind == LevelKind::TurnBased ? level.turns : 4;
            EXPECT_GE(now, stage) << level.key << " comes after a level of a later stage";
            // Keeps the highest stage so far, so after one misplaced level the following ones are
            // still measured against the right stage.
            stage = std::max(stage, now);
        }
    }
    ASSERT_EQ(introductions.size(), 2u);
    for (const auto& [stage, place] : introductions) {
        // Looks at the levels before the introduction across pack borders: none of them may
        // already be a turn-based level with that many dots a side.
        for (int i = 0; i < place; ++i) {
            const LevelData& before = *menu.entries[static_cast<size_t>(i)].level;
            EXPECT_FALSE(before.kind == LevelKind::TurnBased && before.turns == stage)
                << "stage " << stage << " is introduced on its first level, not after " << before.key;
        }
    }
}

// --- the computer's draws ------------------------------------------------------------------------

int SpotIndex(const LevelData& level, const std::string& name) {
    for (size_t i = 0; i < level.spots.size(); ++i) {
        if (level.spots[i].name == name) return static_cast<int>(i);
    }
    // No spot has this name. Valid indices start at 0, so -1 can't be mistaken for one.
    return -1;
}

// The result points into the caller's vector and lasts only as long as it does. Keep the draws in
// a named variable, as the rounds below do, before reading `list` through the pointer.
const BlackDraw* Find(const std::vector<BlackDraw>& draws, int spot) {
    for (const BlackDraw& d : draws) {
        if (d.spot == spot) return &d;
    }
    return nullptr;
}

double Total(const std::vector<BlackDraw>& draws) {
    double total = 0.0;
    for (const BlackDraw& d : draws) total += d.chance;
    return total;
}

// Every dot the game's computer places is one the weighed draws allow, from the list they
// leave; the first draw comes out as often as its chance says.
TEST(BlackDraws, FollowTheGamesComputer) {
    const LevelData level = LoadFixture("spacing.json");
    std::vector<int> list;
    // Turns the candidates' names into indices into `level.spots`, keeping their order; the draws
    // work on indices throughout.
    for (const std::string& c : level.candidates) list.push_back(SpotIndex(level, c));
    std::map<int, int> firstDraws;
    constexpr int kRounds = 300;
    for (int seed = 1; seed <= kRounds; ++seed) {
        // White picks at random from a generator of its own, seeded apart from the round's. Both
        // seeds follow from the loop counter, so a failure repeats on the seed it names.
        Random choices(static_cast<uint64_t>(seed) * 13u);
        const RoundOutcome r = PlayRound(level, static_cast<uint64_t>(seed), [&](const WhiteTurn& t) {
            // Any open spot will do for white, as the test is about black's answers. The index
            // relies on the upper end of `Range` being exclusive and on at least one spot being
            // open.
            return t.open[static_cast<size_t>(choices.Range(0, static_cast<int>(t.open.size())))];
        });
        ASSERT_EQ(r.dots.size(), 6u) << r.error;
        // Dots alternate with black first: 0, 2 and 4 are black's, 1, 3 and 5 white's. White's
        // last dot is not read, since no black draw follows it.
        const int b1 = SpotIndex(level, r.dots[0].spot), w1 = SpotIndex(level, r.dots[1].spot);
        const int b2 = SpotIndex(level, r.dots[2].spot), w2 = SpotIndex(level, r.dots[3].spot);
        const int b3 = SpotIndex(level, r.dots[4].spot);
        const std::vector<BlackDraw> first = Black1Draws(list, level.blRand);
        const BlackDraw* d1 = Find(first, b1);
        ASSERT_NE(d1, nullptr) << "seed " << seed << ": Black 1 on " << r.dots[0].spot;
        ++firstDraws[b1];
        // The stages are chained: each draw carries the list left after it, and the next stage has
        // to start from the list of the draw the game really made, not from the full one.
        const std::vector<BlackDraw> second =
            Black2Draws(level, d1->list, level.blRand, SpotPosition(level, b1), TappedPosition(level, w1));
        const BlackDraw* d2 = Find(second, b2);
        ASSERT_NE(d2, nullptr) << "seed " << seed << ": Black 2 on " << r.dots[2].spot;
        const std::vector<BlackDraw> third = Black3Draws(level, d2->list, level.blRand, SpotPosition(level, b1),
                                                         SpotPosition(level, b2), TappedPosition(level, w2));
        ASSERT_NE(Find(third, b3), nullptr) << "seed " << seed << ": Black 3 on " << r.dots[4].spot;
        EXPECT_NEAR(Total(second), 1.0, 1e-9);
        EXPECT_NEAR(Total(third), 1.0, 1e-9);
        // The spacing rule: far from Black 1 while the list is long.
        for (const BlackDraw& d : second) EXPECT_GT(Distance(SpotPosition(level, d.spot), SpotPosition(level, b1)), 1.85f);
    }
    const std::vector<BlackDraw> first = Black1Draws(list, level.blRand);
    // The first dot comes from as many spots as `blRand` says, whatever the length of the
    // candidate list.
    ASSERT_EQ(first.size(), static_cast<size_t>(level.blRand));
    for (const BlackDraw& d : first) {
        // Over 300 rounds a share strays by a standard deviation of at most sqrt(0.25 / 300),
        // about 0.029, so 0.07 leaves more than two of them. A spot that was never drawn reads as
        // 0 from the map and is compared like the others.
        EXPECT_NEAR(static_cast<double>(firstDraws[d.spot]) / kRounds, d.chance, 0.07) << level.spots[static_cast<size_t>(d.spot)].name;
    }
}

TEST(BlackDraws, SinglePlacementDrawsAreThreeDistinctSpotsFromTheirHalves) {
    LevelData level = LoadFixture("plain.json");
    level.kind = LevelKind::SinglePlacement;
    // Six spots, so the halves are indices 0 to 2 and 3 to 5. The first and last dots come from
    // different halves and can't meet; the middle one is therefore the one compared with both.
    level.enemySpots = {"S0", "S1", "S2", "S3", "S4", "S5"};
    double total = 0.0;
    for (const SingleDraw& d : SinglePlacementDraws(level)) {
        total += d.chance;
        EXPECT_LT(d.spots[0], 3);
        EXPECT_GE(d.spots[2], 3);
        EXPECT_NE(d.spots[0], d.spots[1]);
        EXPECT_NE(d.spots[2], d.spots[1]);
    }
    EXPECT_NEAR(total, 1.0, 1e-9);
}

// --- balance -------------------------------------------------------------------------------------

// One spot lies on the long loop: the strong white takes it whenever black has not, and wins.
TEST(Balance, TheStrongWhiteFindsTheLongLoopAndARandomOneMostlyDoesNot) {
    const LevelData level = LoadFixture("longway.json");
    const LevelBalance b = BalanceLevel(level, 20);
    EXPECT_TRUE(b.problem.empty()) << b.problem;
    EXPECT_EQ(b.strong.rounds, 20);
    // Black takes the long loop's one spot in one draw of five: white then loses.
    EXPECT_EQ(b.strong.wins + b.strong.losses, 20);
    EXPECT_GE(b.strong.wins, 12);
    EXPECT_LT(b.randomWin, b.strong.WinRate() - 0.2);
    EXPECT_NEAR(b.strongExpected, 0.8, 1e-9);
    EXPECT_EQ(b.disagreements, 0);
    EXPECT_TRUE(b.whiteOnly.empty());
    EXPECT_TRUE(b.blackOnly.empty());
}

// The balance command plays each level's seeds in pieces on several threads, the dearest first;
// every level's figures come out as one player playing all its seeds in order would have them.
TEST(Balance, ThePiecesOfARunAddUpToTheWholeRun) {
    constexpr int kSeeds = 60;  // more than one piece of seeds on a level with a table
    const std::vector<std::string> files = {std::string(LOOPTRAIL_SOURCE_DIR) + "/levels/data/lvl12.json",
                                            std::string(LOOPTRAIL_SOURCE_DIR) + "/levels/data/lvl13.json"};
    std::map<std::string, nlohmann::ordered_json> byJobs;
    for (const char* jobs : {"1", "4"}) {
        const std::string json = testing::TempDir() + "/pieces-" + jobs + ".json";
        std::ostringstream out, err;
        RunLevelTool({"balance", files[0], files[1], "--seeds", std::to_string(kSeeds), "--jobs", jobs, "--json", json}, out, err,
                     {});
        std::ifstream in(json);
        byJobs[jobs] = nlohmann::ordered_json::parse(in, nullptr, false);
        ASSERT_TRUE(byJobs[jobs].contains("levels")) << err.str();
        ASSERT_EQ(byJobs[jobs]["levels"].size(), files.size());
    }
    EXPECT_EQ(byJobs["1"]["levels"].dump(1), byJobs["4"]["levels"].dump(1));
    for (size_t i = 0; i < files.size(); ++i) {
        const LevelData level = *LoadLevelFile(files[i]).level;
        LevelBalance whole = BalanceLevel(level, kSeeds);
        nlohmann::ordered_json expected = BalanceJson(whole);
        nlohmann::ordered_json got = byJobs["4"]["levels"][i];
        // Each piece's strong white thinks afresh, so the pieces think at least as long.
        EXPECT_GE(got["strong"]["searchRounds"].get<int64_t>(), whole.searchRounds) << files[i];
        // What only a run of several levels has (the nearest other board, the menu's place),
        // the search's own expectation, which only a single level's run works out, and the
        // thinking.
        for (nlohmann::ordered_json* j : {&expected, &got}) {
            (*j)["strong"].erase("searchRounds");
            (*j)["board"].erase("nearest");
            (*j)["board"].erase("nearestKey");
            (*j)["strong"].erase("expected");
            j->erase("menuIndex");
            j->erase("pack");
        }
        EXPECT_EQ(got.dump(1), expected.dump(1)) << files[i];
    }
}

TEST(Balance, FlagsASpotTheComputerNeverTakes) {
    LevelData level = LoadFixture("longway.json");
    // "Out", the long loop's spot, is dropped from the candidates, and `blRand` is set to the four
    // that remain. White can still tap it, so it must be listed as white's alone, and the strong
    // white wins all four rounds.
    level.candidates = {"In0", "In1", "In2", "In3"};
    level.blRand = 4;
    const LevelBalance b = BalanceLevel(level, 4);
    EXPECT_EQ(b.whiteOnly, std::vector<std::string>{"Out"});
    EXPECT_EQ(b.strong.wins, 4) << "white always has the long loop";
}

struct RunCase {
    // The chances are for a single round and add up to 1 in each case.
    const char* name;
    double win, draw, loss;
    int roundsToWin;
    double expected;  // < 0: never
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunLength : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunLength, IsTheExpectedNumberOfRounds) {
    const RunCase& c = GetParam();
    const std::optional<double> rounds = RoundsToComplete(c.win, c.draw, c.loss, c.roundsToWin);
    // A negative expectation stands for a run that can't be completed: the function must then
    // return no value, not a very large number.
    if (c.expected < 0.0) {
        EXPECT_FALSE(rounds.has_value());
    } else {
        ASSERT_TRUE(rounds.has_value());
        EXPECT_NEAR(*rounds, c.expected, 1e-9);
    }
}

// A draw costs a round and changes nothing, so winning half the time takes 1 / 0.5 = 2 rounds. In
// the even case over two rounds, a run ends at two wins or two losses, after 2 or 3 rounds equally
// often, 2.5 on average. Half of the runs are lost and started over, which gives 2.5 / 0.5 = 5.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunLength,
    ::testing::Values(RunCase{"AlwaysWinningOneRound", 1.0, 0.0, 0.0, 1, 1.0},
                      RunCase{"AlwaysWinningThreeRounds", 1.0, 0.0, 0.0, 3, 3.0},
                      RunCase{"HalfDrawsDoubleIt", 0.5, 0.5, 0.0, 1, 2.0},
                      // Worked by hand: a loss with both rings full loses the run.
                      RunCase{"EvenWinsAndLossesOverTwoRounds", 0.5, 0.0, 0.5, 2, 5.0},
                      RunCase{"NeverWinning", 0.0, 0.5, 0.5, 2, -1.0}),
    [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

// --- sheet ---------------------------------------------------------------------------------------

TEST(ContactSheet, DrawsEveryLevelWithItsKeyUnderItsPack) {
    RegisterGamePictures();
    const LevelData a = LoadFixture("plain.json");
    const LevelData b = LoadFixture("longway.json");
    // The groups hold pointers to `a` and `b`, so both levels have to outlive the drawing.
    const std::vector<SheetGroup> groups = {{"pack 1", {&a}}, {"pack 2", {&b}}};
    // The size is worked out from the same groups that are drawn; a canvas measured for other
    // groups would break the bounds check at the end.
    const Vec2 size = ContactSheetSize(groups);
    RecordingCanvas canvas(size);
    DrawContactSheet(canvas, groups);
    const std::vector<std::string> texts = canvas.Texts();
    // Whole texts are compared, so the two spaces between key and title count. The Turkish title
    // is a text of its own.
    for (const char* t : {"pack 1", "pack 2", "Plain  Plain", "LongWay  Long way", "Uzun yol"}) {
        EXPECT_TRUE(std::find(texts.begin(), texts.end(), t) != texts.end()) << t;
    }
    for (const DrawCall& c : canvas.Calls()) {
        for (size_t i = 0; i < c.points.size(); ++i) {
            // Points are taken to canvas coordinates before the comparison, so whatever moves or
            // scales a call is included. A point exactly on the edge still counts as inside.
            const Vec2 p = c.ScreenPoint(i);
            EXPECT_TRUE(p.x >= 0.0f && p.y >= 0.0f && p.x <= size.x && p.y <= size.y) << DrawKindName(c.kind);
        }
    }
}

}  // namespace
}  // namespace lt
