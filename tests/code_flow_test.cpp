// The codes as a player meets them, through the scripted offscreen game: the main menu's
// Daily entry (the day's first play is kept, a replay is not), Copy putting the card's text on
// the clipboard, "Challenge a friend" after an ordinary round giving a code that plays the same
// round in looptrail-sim, and "Enter a code" opening what the clipboard holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/looptrail_args.h"
#include "app/offscreen.h"
#include "app/sim.h"
#include "levels/code_panel.h"
#include "levels/level_dir.h"

namespace lt {
namespace {

using ordered_json = nlohmann::ordered_json;

OffscreenOptions Parse(const std::vector<std::string>& args) {
    LooptrailArgs parsed;
    std::string error;
    EXPECT_TRUE(ParseLooptrailArgs(args, parsed, error)) << error;
    return parsed.offscreen;
}

// White's turns played with the keys from `from` on, one every 2 s: Tab past the pause control
// to the first free spot, and Enter.
void PlayWithKeys(std::vector<std::string>& args, double from, int turns) {
    for (int i = 0; i < turns; ++i) {
        const double t = from + 2.0 * i;
        for (const auto& [at, key] : {std::pair{t, "tab"}, std::pair{t + 0.2, "tab"}, std::pair{t + 0.4, "enter"}}) {
            args.push_back("--key");
            args.push_back(std::to_string(at) + ":" + key);
        }
    }
}

std::vector<std::string> EventsOf(const ordered_json& report, const std::string& kind) {
    std::vector<std::string> out;
    for (const auto& e : report["codeEvents"]) {
        if (e["kind"] == kind) out.push_back(e["text"].get<std::string>());
    }
    return out;
}

bool ShotSays(const ordered_json& report, size_t shot, const std::string& text) {
    if (shot >= report["shots"].size()) return false;
    for (const auto& t : report["shots"][shot]["texts"]) {
        if (t.contains("text") && t["text"] == text) return true;
    }
    return false;
}

std::string Prefix(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }

// The daily of 2027-01-03 played with the keys: its three white turns, the card, Copy.
std::vector<std::string> DailyRun(const std::string& prefs) {
    std::vector<std::string> args{"--offscreen", "--prefs", prefs, "--today", "2027-01-03", "--press", "3.5:Daily"};
    PlayWithKeys(args, 6.0, 3);
    for (const char* a : {"--press", "14.6:CodeCopy", "--press", "15:CodeClose"}) args.push_back(a);
    return args;
}

TEST(CodeFlow, TheDailysFirstPlayCountsAndItsReplaysDoNot) {
    const std::string prefs = ::testing::TempDir() + "code-flow-daily.json";
    const std::string records = ::testing::TempDir() + "code-flow-daily.codes.json";
    std::remove(prefs.c_str());
    std::remove(records.c_str());

    // The first play, then "Play again" plays the day again in the same launch.
    std::vector<std::string> first = DailyRun(prefs);
    for (const char* a : {"--press", "15.6:Again", "--shot", "19:replay.png"}) first.push_back(a);
    PlayWithKeys(first, 20.0, 3);
    first.insert(first.end(), {"--until", "32"});
    const OffscreenResult a = RunOffscreen(Parse(first), nullptr);
    ASSERT_EQ(a.exitCode, 0) << a.error;
    const std::vector<std::string> daily = EventsOf(a.report, "daily");
    ASSERT_EQ(daily.size(), 2u) << a.report["codeEvents"].dump();
    EXPECT_EQ(daily[0], "counted 2027-01-03, streak 1");
    EXPECT_EQ(daily[1], "replay 2027-01-03, streak 1");
    EXPECT_TRUE(ShotSays(a.report, 0, "Daily 3 Jan 2027, replay")) << "the replay says it is one";
    const ordered_json& kept = a.report["records"]["dailies"];
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["date"], "2027-01-03");
    const std::string code = kept[0]["code"].get<std::string>();
    EXPECT_EQ(code, EventsOf(a.report, "challenge").front()) << "the day keeps the first play's round";
    // Copy put the share text and its code on the clipboard.
    const std::string copied = a.report["clipboard"].get<std::string>();
    EXPECT_EQ(Prefix(copied, 28), "Looptrail daily 2027-01-03: ");
    EXPECT_EQ(copied.substr(copied.find('\n') + 1), code);
    EXPECT_LE(copied.find('\n'), 80u + 30u) << "at most 80 characters (the squares are 3 bytes each)";
    // Nothing of the daily is in the save.
    EXPECT_FALSE(a.report["prefs"].contains("Lvl120"));
    EXPECT_TRUE(std::filesystem::exists(records)) << "the records are kept beside the save";

    // The next launch of the same day: a replay, the day's result as it was.
    std::vector<std::string> second = DailyRun(prefs);
    second.insert(second.end(), {"--until", "16"});
    const OffscreenResult b = RunOffscreen(Parse(second), nullptr);
    ASSERT_EQ(b.exitCode, 0) << b.error;
    ASSERT_EQ(EventsOf(b.report, "daily").size(), 1u);
    EXPECT_EQ(EventsOf(b.report, "daily")[0], "replay 2027-01-03, streak 1");
    EXPECT_EQ(b.report["records"]["dailies"], a.report["records"]["dailies"]);
    EXPECT_EQ(b.report["clipboard"], a.report["clipboard"]) << "a replay shares the first play's result";
    std::remove(prefs.c_str());
    std::remove(records.c_str());
}

// The daily is played from the main menu: its panel's way back goes there (the level menu may
// not have the day's level open), and the main menu then marks the day done with its streak.
TEST(CodeFlow, TheDailysPanelGoesBackToTheMainMenuWhichMarksTheDayDone) {
    const std::string prefs = ::testing::TempDir() + "code-flow-back.json";
    const std::string records = ::testing::TempDir() + "code-flow-back.codes.json";
    std::remove(prefs.c_str());
    std::remove(records.c_str());
    std::vector<std::string> args = DailyRun(prefs);
    for (const char* a : {"--shot", "15.3:panel.png", "--press", "15.6:Levels", "--shot", "22:main.png", "--until", "22"}) args.push_back(a);
    const OffscreenResult r = RunOffscreen(Parse(args), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    ASSERT_EQ(r.report["shots"].size(), 2u);
    bool labelled = false;
    for (const auto& button : r.report["shots"][0]["buttons"]) {
        if (button["name"] == "Levels" && button["visible"].get<bool>()) labelled = button["label"] == "Menu";
    }
    EXPECT_TRUE(labelled) << r.report["shots"][0]["buttons"].dump();
    EXPECT_EQ(r.report["scenes"].back()["scene"], "Main") << r.report["scenes"].dump();
    bool levelMenu = false;
    for (const auto& e : r.report["scenes"]) levelMenu = levelMenu || e["scene"] == "MenuLvls";
    EXPECT_FALSE(levelMenu) << "not the level menu";
    EXPECT_TRUE(ShotSays(r.report, 1, "Done, streak 1")) << r.report["shots"][1]["texts"].dump();
    std::remove(prefs.c_str());
    std::remove(records.c_str());
}

// Before the day is played the main menu marks nothing.
TEST(CodeFlow, TheMainMenuMarksNoDailyBeforeItIsPlayed) {
    const OffscreenResult r =
        RunOffscreen(Parse({"--offscreen", "--today", "2027-01-03", "--shot", "3:main.png", "--until", "3"}), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    for (const auto& t : r.report["shots"][0]["texts"]) EXPECT_NE(t["name"], "DailyDone.Text");
}

// The card shows a code whole on one line while it is short, and otherwise on two, never
// wider than the card lets it be; the clipboard takes the code itself.
TEST(CodeFlow, TheCardShowsALongCodeOnTwoLines) {
    const std::string own = std::string(50, 'A') + "12345678";  // a code with a level inside
    const struct {
        std::string code;
        std::string shown;
    } cases[] = {
        {"IQAMV0Nleg_HEMUUAQ0s5QFc", "IQAMV0Nleg_HEMUUAQ0s5QFc"},
        {"IQAMV0Nleg_HEMUUAQ0s5QFcA", "IQAMV0Nleg_HE\nMUUAQ0s5QFcA"},
        {"IQB4aTvZZdROo0UYAKsEAHgcAHglvpe", "IQB4aTvZZdROo0UY\nAKsEAHgcAHglvpe"},
        {own, std::string(20, 'A') + "\n\u2026" + "12345678"},
    };
    for (const auto& c : cases) EXPECT_EQ(CodePanel::ShownCode(c.code), c.shown) << c.code;
}

// The daily's result panel in each language: a code's round keeps no run of rounds, so the
// panel tells no count of rounds won, and its control says "Play again" and plays the day again
// (a replay, kept nowhere).
struct DailyPanelCase {
    const char* name;
    const char* lang;
    const char* langState;  // the language chosen in the level menu
    const char* playAgain;
    const char* roundsWonStart;  // how the count line begins in this language
};

class DailyPanel : public ::testing::TestWithParam<DailyPanelCase> {};

TEST_P(DailyPanel, TellsNoRoundsWonAndPlaysTheDayAgain) {
    const DailyPanelCase& c = GetParam();
    const std::string prefs = ::testing::TempDir() + "code-flow-panel-" + c.name + ".json";
    const std::string records = ::testing::TempDir() + "code-flow-panel-" + c.name + ".codes.json";
    std::remove(prefs.c_str());
    std::remove(records.c_str());
    std::vector<std::string> args = DailyRun(prefs);
    for (const char* a : {"--lang", c.lang, "--shot", "15.3:panel.png", "--press", "15.6:Again"}) args.push_back(a);
    PlayWithKeys(args, 20.0, 3);
    args.insert(args.end(), {"--until", "32"});
    OffscreenOptions game = Parse(args);
    game.sets = {{"LangState", c.langState}};
    const OffscreenResult r = RunOffscreen(game, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    ASSERT_GE(r.report["shots"].size(), 1u);
    const ordered_json& shot = r.report["shots"][0];
    bool sawAgain = false;
    for (const auto& button : shot["buttons"]) {
        if (button["name"] != "Again" || !button["visible"].get<bool>()) continue;
        sawAgain = true;
        EXPECT_EQ(button["label"], c.playAgain);
    }
    EXPECT_TRUE(sawAgain) << "the panel offers to play the day again";
    for (const auto& t : shot["texts"]) {
        const std::string text = t.value("text", "");
        EXPECT_EQ(text.find(c.roundsWonStart), std::string::npos) << t.value("name", "") << " tells a count: " << text;
        if (t.value("name", "") == "RoundOverStatus") {
            EXPECT_EQ(text, "");
        }
    }
    const std::vector<std::string> daily = EventsOf(r.report, "daily");
    ASSERT_EQ(daily.size(), 2u) << r.report["codeEvents"].dump();
    EXPECT_EQ(daily[1], "replay 2027-01-03, streak 1") << "Play again plays the day again, as a replay";
    EXPECT_EQ(r.report["records"]["dailies"].size(), 1u) << "the replay keeps nothing";
    std::remove(prefs.c_str());
    std::remove(records.c_str());
}

INSTANTIATE_TEST_SUITE_P(CodeFlow, DailyPanel,
                         ::testing::Values(DailyPanelCase{"English", "en", "0", "Play again", " rounds won"},
                                           DailyPanelCase{"Turkish", "tr", "1", "Tekrar oyna", "Kazanılan tur"}),
                         [](const ::testing::TestParamInfo<DailyPanelCase>& param) { return std::string(param.param.name); });

// The second level played from the level menu, its view turned (played before): its result
// panel's "Challenge a friend", Copy, and the code played in the headless runner. The seed
// gives a round won by a clear margin: a race that ends in a near tie can come out a thousandth
// apart when its lines start a frame apart.
TEST(CodeFlow, AChallengeOfARoundJustPlayedPlaysTheSameRoundInTheSim) {
    std::vector<std::string> args{"--offscreen", "--seed", "6", "--set", "Lvl11=3", "--set", "Lvl12=1", "--press", "1:Start", "--press", "6:Level2",
                                  "--press", "10:MechanicCard.Close"};
    PlayWithKeys(args, 12.0, 1);
    args.insert(args.end(), {"--press", "17.5:ChallengeFriend", "--press", "18:CodeCopy", "--shot", "18.1:card.png", "--until", "18.5"});
    const OffscreenResult r = RunOffscreen(Parse(args), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const std::vector<std::string> made = EventsOf(r.report, "challenge");
    ASSERT_EQ(made.size(), 1u) << r.report["codeEvents"].dump();
    const std::string code = r.report["clipboard"].get<std::string>();
    EXPECT_EQ(code, made[0]) << "Copy put the code on the clipboard";
    EXPECT_LE(code.size(), 32u);
    EXPECT_TRUE(ShotSays(r.report, 0, CodePanel::ShownCode(code))) << "the card shows the code";

    SimOptions sim;
    sim.code = code;
    const SimResult replay = RunSim(sim);
    ASSERT_EQ(replay.exitCode, 0) << replay.error;
    const std::vector<std::string> result = EventsOf(r.report, "result");
    ASSERT_EQ(result.size(), 1u);
    char shares[64];
    std::snprintf(shares, sizeof shares, "%s %.3f/%.3f", replay.report["result"].get<std::string>().c_str(),
                  replay.report["shares"]["white"].get<double>(), replay.report["shares"]["black"].get<double>());
    EXPECT_EQ(result[0], shares) << "the same round, to the shares";
}

// What "Enter a code" does with what the clipboard holds.
struct Pasted {
    const char* name;
    std::string clipboard;
    const char* opens;  // the scene it opens, or nothing
    const char* says;   // what the main menu says, or what the round's top band says
};

class EnterACode : public ::testing::TestWithParam<Pasted> {};

constexpr const char* kChallenge = "IQAMFeDcYzIm84UcAQWHmXxr";  // the second level, one white dot

TEST_P(EnterACode, OpensWhatTheClipboardHolds) {
    const Pasted& p = GetParam();
    const OffscreenResult r =
        RunOffscreen(Parse({"--offscreen", "--clipboard", p.clipboard, "--press", "3.5:EnterCode", "--shot", "4.5:after.png", "--until", "5"}),
                     nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    bool opened = false;
    for (const auto& e : r.report["scenes"]) opened = opened || (e["event"] == "active" && e["scene"] == p.opens);
    EXPECT_EQ(opened, *p.opens != '\0') << r.report["scenes"].dump();
    EXPECT_TRUE(ShotSays(r.report, 0, p.says)) << r.report["shots"][0]["texts"].dump();
    if (*p.opens != '\0') return;
    // A refusal is told beside the control, under it, in place of the hint there.
    const ordered_json& shot = r.report["shots"][0];
    double controlBottom = -1.0, said = -1.0;
    for (const auto& b : shot["buttons"]) {
        if (b["name"] == "EnterCode") controlBottom = b["rect"][1].get<double>() + b["rect"][3].get<double>();
    }
    for (const auto& t : shot["texts"]) {
        if (t["text"] == p.says) said = t["rect"][1].get<double>();
        EXPECT_NE(t["name"], "TapHint") << "the hint gives way to the refusal";
    }
    EXPECT_GE(said, controlBottom);
    EXPECT_LT(said - controlBottom, 60.0) << "right under Enter a code";
}

INSTANTIATE_TEST_SUITE_P(
    CodeFlow, EnterACode,
    ::testing::Values(Pasted{"AChallenge", kChallenge, "Code Lvl12", "Beat 64 %"},
                      Pasted{"ALinkWithTheCode", std::string("see https://looptrail.example/#c=") + kChallenge + "\n", "Code Lvl12", "Beat 64 %"},
                      Pasted{"NothingCopied", "  \n", "", "Copy a code first, then tap Enter a code"},
                      Pasted{"NotACode", "hello there", "", "This is not a code of the game. Copy the whole code and try again."},
                      Pasted{"Mistyped", "IQAMV0Nleg_HEMUUAQ0s5QFd", "", "A character of this code is wrong or missing. Copy it again."},
                      Pasted{"ForAnotherGame", "_QAMV0Nleg_HEMUUAQ0s5QFc", "", "This code is from another version of the game."}),
    [](const ::testing::TestParamInfo<Pasted>& param) { return std::string(param.param.name); });

// A friend's challenge played with the same taps: the shares side by side, neither beaten.
TEST(CodeFlow, AFriendsChallengeEndsWithBothSharesSideBySide) {
    std::vector<std::string> args{"--offscreen", "--clipboard", kChallenge, "--press", "3.5:EnterCode"};
    PlayWithKeys(args, 7.5, 1);
    args.insert(args.end(), {"--shot", "13:end.png", "--until", "13"});
    const OffscreenResult r = RunOffscreen(Parse(args), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const std::vector<std::string> events = EventsOf(r.report, "challenge");
    ASSERT_EQ(events.size(), 2u) << r.report["codeEvents"].dump();
    EXPECT_EQ(events[1].rfind("not beaten 0.639189 vs 0.639189", 0), 0u) << events[1];
    EXPECT_TRUE(ShotSays(r.report, 0, "Friend 64 %"));
    EXPECT_TRUE(ShotSays(r.report, 0, "You 64 %"));
    EXPECT_EQ(r.report["records"]["opened"], ordered_json::array({kChallenge}));
    EXPECT_FALSE(r.report["prefs"].contains("Lvl12")) << "a challenge stores no progress";
}

}  // namespace
}  // namespace lt

namespace lt {
namespace {

// A tap where no dot can go shakes the view; the shake's wobble is not drawn from the round's
// numbers, so the computer's next dot is the same with or without it, and the round's challenge
// (which has white's dots only) plays the same round.
TEST(CodeFlow, AShakeBetweenTheDotsLeavesTheRoundsChallengeTheSameRound) {
    SimOptions played;
    played.levelFile = DefaultLevelDir() + "/lvl116.json";
    played.seed = 6;
    played.taps = {{1.3, {-0.974f, 2.336f}}, {1.5, {-2.445f, -0.174f}}, {3.0, {1.267f, -0.087f}}};  // a crossed spot, then two dots
    const SimResult round = RunSim(played);
    ASSERT_EQ(round.exitCode, 0) << round.error;
    bool shook = false;
    for (const auto& e : round.report["events"]) shook = shook || e["text"] == "DemoScriptDraw.DoShake";
    ASSERT_TRUE(shook);
    ASSERT_TRUE(round.report["challenge"].is_string());

    SimOptions replay;
    replay.code = round.report["challenge"].get<std::string>();
    const SimResult again = RunSim(replay);
    ASSERT_EQ(again.exitCode, 0) << again.error;
    ASSERT_EQ(again.report["placements"].size(), round.report["placements"].size());
    for (size_t i = 0; i < again.report["placements"].size(); ++i) {
        EXPECT_EQ(again.report["placements"][i]["spot"], round.report["placements"][i]["spot"]) << i;
    }
    EXPECT_NEAR(again.report["shares"]["white"].get<double>(), round.report["shares"]["white"].get<double>(), 0.001);
}

}  // namespace
}  // namespace lt
