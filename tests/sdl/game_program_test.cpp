// The game as a program: without a display it says so and ends, instead of running unseen
// until it is killed (a video driver asked for by name is left to run), and what it reports
// is valid UTF-8 whatever bytes the command line held; a copy of it elsewhere plays the levels
// that travel with it, or says where it looked for them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/run_program.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

class GameProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("looptrail-display-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A save of its own: the test never touches the player's.
        options_.setEnv = {{"XDG_DATA_HOME", dir_.string()}, {"SDL_AUDIODRIVER", "dummy"}};
        options_.killAfter = 30.0;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    ProgramOptions options_;
};

TEST_F(GameProgram, TheGameSaysSoPointsAtTheHeadlessModesAndEnds) {
    struct Case {
        const char* name;
        const char* display;  // DISPLAY, or none
        const char* why;
    };
    const Case cases[] = {
        {"nothing named", nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"a display that is not there", ":97", "video driver, which shows nothing"},
    };
    for (const Case& c : cases) {
        ProgramOptions o = options_;
        o.unsetEnv = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY"};
        if (c.display != nullptr) o.setEnv.emplace_back("DISPLAY", c.display);
        const ProgramRun run = RunProgram(LOOPTRAIL_GAME_PATH, {}, dir_ / "stderr.txt", o);
        EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find("looptrail: no display was found ("), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find("--offscreen"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--screenshot"), std::string::npos) << run.err;
    }
}

TEST_F(GameProgram, AVideoDriverAskedForByNameRuns) {
    ProgramOptions o = options_;
    o.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    o.setEnv.emplace_back("SDL_VIDEODRIVER", "dummy");
    o.stopAfter = 1.5;
    const ProgramRun run = RunProgram(LOOPTRAIL_GAME_PATH, {}, dir_ / "stderr.txt", o);
    EXPECT_TRUE(run.stillRunningAtStop) << "ended early: " << run.err;
    EXPECT_EQ(run.err.find("no display"), std::string::npos) << run.err;
    EXPECT_LT(run.exitCode, 128) << run.err;
}

// Names typed on the command line can hold any bytes; the report replaces them, never aborts.
TEST_F(GameProgram, AnOffscreenReportReplacesBytesThatAreNotUtf8) {
    const fs::path report = dir_ / "report.json";
    const ProgramRun run = RunProgram(LOOPTRAIL_GAME_PATH,
                                      {"--offscreen", "--until", "2", "--press", "1:Start\xff", "--report", report.string()},
                                      dir_ / "stderr.txt", options_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(ReadWholeFile(report).find("\"name\": \"Start\xEF\xBF\xBD\""), std::string::npos) << ReadWholeFile(report);
}

// A frame that cannot be written ends the run with one line that names the file once.
TEST_F(GameProgram, AShotThatCannotBeWrittenEndsWithOneLine) {
    const std::string shot = (dir_ / "no-such-folder" / "frame.png").string();
    const ProgramRun run =
        RunProgram(LOOPTRAIL_GAME_PATH, {"--offscreen", "--until", "2", "--shot", "1:" + shot}, dir_ / "stderr.txt", options_);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err.find("looptrail: cannot write " + shot + ": "), 0u) << run.err;
    EXPECT_EQ(run.err.find(shot), run.err.rfind(shot)) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

// A copy of the game elsewhere reads the levels that travel with it, never the source tree's.
TEST_F(GameProgram, AMovedGameReadsTheLevelsBesideIt) {
    const fs::path game = dir_ / "game";
    fs::create_directories(game / "levels");
    fs::copy_file(LOOPTRAIL_GAME_PATH, game / "looptrail");
    for (const auto& entry : fs::directory_iterator(LOOPTRAIL_LEVEL_DIR)) {
        // One level left behind shows that the copy is the one read. The strong white's
        // tables travel in a folder of their own.
        if (entry.path().filename() != "lvl12.json") {
            fs::copy(entry.path(), game / "levels" / entry.path().filename(), fs::copy_options::recursive);
        }
    }
    const fs::path report = dir_ / "report.json";
    const ProgramRun run = RunProgram((game / "looptrail").string(),
                                      {"--offscreen", "--until", "1", "--report", report.string()}, dir_ / "stderr.txt",
                                      options_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json r = nlohmann::json::parse(ReadWholeFile(report));
    EXPECT_EQ(r["levelProblems"], nlohmann::json::array({"level \"Lvl12\" of the menu order has no level file that loads"}));
}

// A copy of the game without its levels says where it looked, in one line, in every mode.
TEST_F(GameProgram, AMovedGameWithoutItsLevelsSaysWhereItLooked) {
    const fs::path bin = dir_ / "opt" / "bin";
    fs::create_directories(bin);
    fs::copy_file(LOOPTRAIL_GAME_PATH, bin / "looptrail");
    const std::string line = "looptrail: no level files were found (looked for menu-order.txt in " +
                             (bin / "levels").string() + " and " + (dir_ / "opt" / "share" / "looptrail" / "levels").string() +
                             "); set LOOPTRAIL_LEVELS to the folder of the game's level files\n";
    const struct {
        const char* mode;
        std::vector<std::string> args;
    } cases[] = {
        {"the window", {}},
        {"a screenshot", {"--screenshot", (dir_ / "shot.png").string(), "--at", "1"}},
        {"the offscreen run", {"--offscreen", "--until", "1"}},
    };
    for (const auto& c : cases) {
        ProgramOptions o = options_;
        o.unsetEnv = {"LOOPTRAIL_LEVELS"};
        o.setEnv.emplace_back("SDL_VIDEODRIVER", "dummy");
        const ProgramRun run = RunProgram((bin / "looptrail").string(), c.args, dir_ / "stderr.txt", o);
        EXPECT_EQ(run.exitCode, 3) << c.mode << ": " << run.err;
        EXPECT_EQ(run.err, line) << c.mode;
    }
}

// A frame larger than can be drawn is a bad argument, like any other.
TEST_F(GameProgram, AFrameTooLargeToDrawIsABadArgument) {
    const ProgramRun run = RunProgram(LOOPTRAIL_GAME_PATH,
                                      {"--offscreen", "--until", "1", "--size", "5000x5000", "--shot",
                                       "0.5:" + (dir_ / "big.png").string()},
                                      dir_ / "stderr.txt", options_);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.err,
              "looptrail: --size must be WIDTHxHEIGHT in pixels, from 90x160 to 4096x4096 (got \"5000x5000\") "
              "(see --help)\n");
    EXPECT_FALSE(fs::exists(dir_ / "big.png"));
}

}  // namespace
}  // namespace lt
