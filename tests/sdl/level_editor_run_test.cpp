// A level made in the game with touches alone, as a player makes one: from the level menu's
// "more" page into the editor, a loop tapped out corner by corner with another loop inside it,
// six spots, two dots a side, a title, the check (the strong and the random white played on it,
// the bars met), and the code shared. The code, opened in the
// headless runner, plays the level the editor kept, and the editor's work file holds it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim.h"
#include "levels/challenge_code.h"
#include "levels/level_code.h"
#include "levels/level_draft.h"
#include "levels/my_levels.h"
#include "menus/level_editor.h"
#include "tests/run_program.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A point of a level's round on the logical screen: the design column's height is twice the
// camera's size, the board in the middle of the screen (a level played the first time is not
// turned).
struct LevelView {
    ScreenFit fit;
    float cameraSize = 5.0f;
    Vec2 ToScreen(Vec2 world) const {
        const float k = 960.0f * fit.Scale() / cameraSize;
        return {fit.size.x * 0.5f + world.x * k, fit.size.y * 0.5f - world.y * k};
    }
};

struct Script {
    std::vector<std::string> args;
    double t = 10.5;
    ScreenFit fit{LogicalScreenFor({412.0f, 915.0f})};
    // A point of the editor's board, where the editor lays its board out on this screen.
    void Tap(float x, float y) {
        const Vec2 at = EditorBoardPoint(fit, {x, y});
        args.push_back("--tap");
        args.push_back(Num(t) + ":" + Num(at.x) + "," + Num(at.y));
        t += 0.25;
    }
    void TapAt(Vec2 at) {
        args.push_back("--tap");
        args.push_back(Num(t) + ":" + Num(at.x) + "," + Num(at.y));
        t += 0.3;
    }
    void Press(const std::string& name, double wait = 0.4) {
        args.push_back("--press");
        args.push_back(Num(t) + ":" + name);
        t += wait;
    }
    static std::string Num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return buf;
    }
};

// On a phone held upright, where the board is over the rows of controls, and in a desktop
// window, where the two stand side by side.
struct Screen {
    const char* name;
    const char* size;
    Vec2 output;
};
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }
class LevelEditorRunOn : public testing::TestWithParam<Screen> {};

TEST_P(LevelEditorRunOn, ALevelMadeWithTouchesAloneIsSharedAndItsCodePlaysTheSameLevel) {
    const fs::path dir = fs::temp_directory_path() /
                         ("looptrail-editor-run-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Script s;
    s.fit = ScreenFit(LogicalScreenFor(GetParam().output));
    // The outer loop, eight corners and a tap on the first to close it; the inner one, six.
    for (int i = 0; i <= 8; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i % 8) / 8.0f;
        s.Tap(2.3f * std::sin(a), 2.3f * std::cos(a));
    }
    for (int i = 0; i <= 6; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i % 6) / 6.0f;
        s.Tap(std::sin(a), std::cos(a));
    }
    // The inner loop, picked as it was drawn last, is the third path.
    s.Press("Tool1");
    s.Press("Role1");
    // Four spots on the outer loop and two on the inner one, where the check finds the level
    // fair: neither a walk-over for strong play nor a level random taps win.
    s.Press("Tool3");
    for (int deg : {0, 45, 180, 225}) {
        const float a = static_cast<float>(deg) * kDegToRad;
        s.Tap(2.3f * std::sin(a), 2.3f * std::cos(a));
    }
    for (int deg : {120, 300}) {
        const float a = static_cast<float>(deg) * kDegToRad;
        s.Tap(0.97f * std::sin(a), 0.97f * std::cos(a));
    }
    s.Press("Dots1");
    s.Press("TitleButton");
    for (const char* key : {"Key.R", "Key.I", "Key.N", "Key.G"}) s.Press(key, 0.2);
    s.Press("TitleDone");
    // The check plays its rounds a fixed number of steps a frame on the script's clock.
    s.Press("Check", 6.0);
    s.Press("CloseCheck");
    s.Press("Share", 0.8);
    s.Press("SharePanel.Copy");
    // The level played once against the computer: white's dots on whichever spots are free
    // when white's turn comes, then back to the editor, and the round shared as a challenge.
    s.Press("CloseShare");
    s.Press("Test", 3.0);
    const double roundStart = s.t;
    const LevelView view{s.fit};
    for (int pass = 0; pass < 3; ++pass) {
        for (const Vec2 spot : {Vec2{0.0f, 2.3f}, Vec2{1.626f, 1.626f}, Vec2{0.0f, -2.3f}, Vec2{-1.626f, -1.626f},
                                Vec2{0.84f, -0.485f}, Vec2{-0.84f, 0.485f}}) {
            s.TapAt(view.ToScreen(spot));
        }
    }
    s.t = roundStart + 20.0;
    s.Press("Levels", 2.0);
    s.Press("Share", 0.8);
    s.Press("SharePanel.Challenge");
    s.Press("SharePanel.Copy");

    const fs::path save = dir / "save.json";
    const fs::path report = dir / "report.json";
    std::vector<std::string> args = {"--offscreen", "--until", Script::Num(s.t + 0.5), "--size", GetParam().size, "--prefs",
                                     save.string(), "--set", "s=3", "--set", "LangState=2", "--press", "3:Start",
                                     "--press", "9:MakeLevel", "--report", report.string()};
    args.insert(args.end(), s.args.begin(), s.args.end());
    ProgramOptions options;
    options.setEnv = {{"XDG_DATA_HOME", dir.string()}, {"SDL_AUDIODRIVER", "dummy"}};
    options.killAfter = 120.0;
    const ProgramRun run = RunProgram(LOOPTRAIL_GAME_PATH, args, dir / "stderr.txt", options);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Every touch landed on the button it meant.
    const json r = json::parse(ReadWholeFile(report));
    for (const json& p : r["presses"]) EXPECT_TRUE(p["found"].get<bool>()) << p.dump();
    std::string code;
    std::string challenge;
    double challengeShare = -1.0;
    for (const json& line : r["log"]) {
        const std::string text = line.get<std::string>();
        const size_t at = text.find("Level code: ");
        if (at != std::string::npos) code = text.substr(at + 12);
        if (const size_t c = text.find("Challenge code: "); c != std::string::npos) challenge = text.substr(c + 16);
        if (const size_t c = text.find("Challenge share: "); c != std::string::npos) challengeShare = std::stod(text.substr(c + 17));
    }
    ASSERT_FALSE(code.empty()) << "no code was shared";
    ASSERT_FALSE(challenge.empty()) << "no challenge was shared";
    // The code came after a check that measured the level and passed it.
    std::string verdict;
    for (const json& line : r["log"]) {
        const std::string text = line.get<std::string>();
        if (text.find("Level check: ") != std::string::npos) verdict = text;
    }
    EXPECT_NE(verdict.find("Level check: shareable; strong white wins"), std::string::npos) << verdict;
    // Copy put the challenge on the clipboard last; it is the very challenge the round's own
    // result panel made of it, the level cleared by its check.
    EXPECT_EQ(r["clipboard"].get<std::string>(), challenge);
    std::vector<std::string> madeByTheRound;
    for (const json& e : r["codeEvents"]) {
        if (e["kind"] == "challenge") madeByTheRound.push_back(e["text"].get<std::string>());
    }
    EXPECT_EQ(madeByTheRound, std::vector<std::string>{challenge});

    // The level the editor kept in its work file, beside the save.
    const MyLevels mine(MyLevels::PathBeside(save.string()));
    ASSERT_EQ(mine.Levels().size(), 1u);
    const MyLevel& made = mine.Levels().front();
    EXPECT_EQ(made.draft.title, "Ring");
    EXPECT_EQ(made.draft.dots, 2);
    ASSERT_EQ(made.draft.loops.size(), 2u);
    for (const Vec2& p : made.draft.loops[1].points) EXPECT_LT(Length(p), 1.1f) << "the second loop lies inside the first";
    for (const Vec2& p : made.draft.loops[0].points) EXPECT_GT(Length(p), 2.2f);
    EXPECT_EQ(made.draft.spots.size(), 6u);
    const DraftLoad load = LoadDraft(made.draft, MyLevels::KeyOf(made.id), "made");
    ASSERT_TRUE(load.load.level) << load.load.error->Line();

    // The code opens that very level, and the headless runner plays it alike from either.
    const LevelCodeRead read = ReadLevelCode(code);
    ASSERT_TRUE(read.load.level) << read.load.error->Line();
    EXPECT_EQ(read.load.level->contentHash, load.load.level->contentHash);
    const fs::path file = dir / "made.json";
    std::ofstream(file) << load.text;
    // The headless runner's own reading of its command line and its round, for each.
    for (const char* seed : {"1", "2", "3", "4"}) {
        auto play = [&](std::vector<std::string> what) {
            what.insert(what.end(), {"--seed", seed, "--auto-white", "random"});
            SimOptions o;
            std::string error;
            EXPECT_TRUE(ParseSimArgs(what, o, error)) << error;
            SimResult result = RunSim(o);
            EXPECT_EQ(result.exitCode, 0) << result.error;
            // What differs is how the round was opened: a code's round names its challenge and
            // stores nothing, a file's counts the round in its store.
            result.report.erase("challenge");
            result.report.erase("prefs");
            nlohmann::ordered_json events = nlohmann::ordered_json::array();
            for (const auto& e : result.report["events"]) {
                if (e["kind"] != "store") events.push_back(e);
            }
            result.report["events"] = events;
            return result.report.dump();
        };
        EXPECT_EQ(play({"--code", code}), play({file.string()})) << "seed " << seed;
    }

    // The challenge opens the same level, the round's seed and white's taps, and the headless
    // runner, answering those taps as the computer did, comes to the share the challenge asks
    // to beat, and makes the same challenge of its round.
    const CodeOpened opened = OpenCode(challenge, {});
    ASSERT_TRUE(opened.level && opened.challenge) << opened.error;
    EXPECT_EQ(opened.level->contentHash, load.load.level->contentHash);
    EXPECT_EQ(opened.challenge->levelCode, code);
    EXPECT_FALSE(opened.challenge->taps.empty());
    {
        SimOptions o;
        std::string error;
        ASSERT_TRUE(ParseSimArgs({"--code", challenge}, o, error)) << error;
        const SimResult replay = RunSim(o);
        ASSERT_EQ(replay.exitCode, 0) << replay.error;
        EXPECT_NEAR(replay.report["shares"]["white"].get<double>(), challengeShare, 1e-6);
        EXPECT_EQ(replay.report["challenge"], challenge);
    }

    // A friend who opens the code finds the level among their own levels, marked as from a code.
    const fs::path friendSave = dir / "friend.json";
    const ProgramRun friendRun = RunProgram(LOOPTRAIL_GAME_PATH,
                                            {"--offscreen", "--until", "3", "--size", "412x915", "--prefs", friendSave.string(),
                                             "--code", code},
                                            dir / "friend.txt", options);
    ASSERT_EQ(friendRun.exitCode, 0) << friendRun.err;
    const MyLevels theirs(MyLevels::PathBeside(friendSave.string()));
    ASSERT_EQ(theirs.Levels().size(), 1u);
    EXPECT_TRUE(theirs.Levels().front().fromCode);
    EXPECT_EQ(theirs.Levels().front().draft, made.draft);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelEditorRunOn,
                         testing::Values(Screen{"Phone", "412x915", {412.0f, 915.0f}},
                                         Screen{"DesktopWindow", "1920x1080", {1920.0f, 1080.0f}}),
                         [](const testing::TestParamInfo<Screen>& shown) { return std::string(shown.param.name); });

}  // namespace
}  // namespace lt

namespace lt {
namespace {

// A level of the player's own keeps its own progress: a round won from the list counts in the
// work file and completes a level of one dot a side, while the save (the 72 levels' progress,
// their rounds and streaks, and with them the achievements) hears nothing of it; its way out
// leads back to the list.
TEST(LevelEditorRun, ARoundWonOnAPlayersLevelCountsInItsOwnProgressAndNotInTheSave) {
    const fs::path dir = fs::temp_directory_path() / ("looptrail-own-progress-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path save = dir / "save.json";
    // A ring and a pond inside it: whoever takes the ring's spot while the other has the
    // pond's wins. With this seed the computer takes the pond first.
    LevelDraft pond = DraftFromTemplate(DraftTemplate::Circle);
    pond.title = "Pond";
    pond.dots = 1;
    DraftLoop inner;
    inner.role = DraftLoopRole::ThirdPath;
    for (int i = 0; i < 8; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / 8.0f;
        inner.points.push_back({std::round(600.0f * std::sin(a)) / 1000.0f, std::round(600.0f * std::cos(a)) / 1000.0f});
    }
    pond.loops.push_back(inner);
    pond.spots = {{{0.0f, 2.3f}, DraftSpotKind::Plain}, {{0.0f, 0.6f}, DraftSpotKind::ThirdPath}};
    {
        MyLevels mine(MyLevels::PathBeside(save.string()));
        ASSERT_EQ(mine.Add(pond), 1);
    }
    const fs::path report = dir / "report.json";
    ProgramOptions options;
    options.setEnv = {{"XDG_DATA_HOME", dir.string()}, {"SDL_AUDIODRIVER", "dummy"}};
    options.killAfter = 120.0;
    // The ring's spot is at (540, 518.4) on a 1080 x 1920 screen at the level's camera.
    const ProgramRun run = RunProgram(LOOPTRAIL_GAME_PATH,
                                      {"--offscreen", "--seed", "1", "--until", "23", "--size", "1080x1920", "--prefs",
                                       save.string(), "--set", "s=3", "--press", "3:Start", "--press", "9:MyLevels",
                                       "--press", "10:Row1.Play", "--tap", "12:540,518.4", "--press", "21:Levels",
                                       "--report", report.string()},
                                      dir / "stderr.txt", options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const MyLevels mine(MyLevels::PathBeside(save.string()));
    ASSERT_EQ(mine.Levels().size(), 1u);
    EXPECT_EQ(mine.Levels().front().wins, 1);
    EXPECT_TRUE(mine.Levels().front().completed);
    const json r = json::parse(ReadWholeFile(report));
    for (const char* key : {"Own1", "Compl", "RoundT", "RRow", "csb"}) EXPECT_FALSE(r["prefs"].contains(key)) << key;
    EXPECT_TRUE(r["achievements"].empty()) << r["achievements"].dump();
    // A level no check has cleared to be shared makes no challenge of its round: a friend could
    // not open it.
    for (const json& e : r["codeEvents"]) EXPECT_NE(e["kind"], "challenge") << e.dump();
    std::string last;
    for (const json& e : r["scenes"]) {
        if (e["event"] == "active") last = e["scene"].get<std::string>();
    }
    EXPECT_EQ(last, "MyLevels");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lt
