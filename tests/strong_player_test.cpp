// The strong white player sees the board and nothing else: `looptrail-sim --auto-white best`
// takes the same first spot on every round whose board looks the same when white's turn
// comes, whatever the seed the computer draws with afterwards. Its answers worked out ahead,
// shipped beside the levels, are its own and belong to the level files as they are.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/sim.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/strong_table.h"
#include "levels/white_search.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

std::vector<std::string> ShippedLevelFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(DefaultLevelDir(), ec)) {
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Black's dots placed before white's first one, and white's first spot.
struct FirstTurn {
    std::string board;
    std::string white;
};

FirstTurn FirstTurnOf(const ordered_json& report) {
    FirstTurn t;
    for (const auto& p : report["placements"]) {
        const std::string slot = p["slot"].get<std::string>();
        if (slot.rfind("White", 0) == 0) {
            t.white = p["spot"].get<std::string>();
            break;
        }
        t.board += slot + " on " + p["spot"].get<std::string>() + "; ";
    }
    return t;
}

FirstTurn Play(const std::string& file, uint64_t seed, AutoPolicy white, double seconds = 120.0) {
    SimOptions o;
    o.levelFile = file;
    o.seed = seed;
    o.autoWhite = white;
    o.maxSeconds = seconds;
    // A player who has closed the stage introductions: nothing covers the board.
    o.sets = {{"tutos", "1"}, {"tutot", "1"}};
    return FirstTurnOf(RunSim(o).report);
}

class StrongWhite : public testing::TestWithParam<std::string> {};

TEST_P(StrongWhite, TakesTheSameFirstSpotOnTheSameBoardWhateverTheSeed) {
    const std::string& file = GetParam();
    // Seeds whose rounds show the same board at white's first turn. Black's first dots are
    // down 1.5 s into a round at the latest.
    std::map<std::string, std::vector<uint64_t>> seedsByBoard;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const FirstTurn t = Play(file, seed, AutoPolicy::First, 1.6);
        ASSERT_FALSE(t.board.empty()) << file << " seed " << seed << ": no black dot after 1.6 s";
        seedsByBoard[t.board].push_back(seed);
    }
    // The board most seeds share, and the two of its seeds farthest apart.
    const auto shared = std::max_element(seedsByBoard.begin(), seedsByBoard.end(),
                                         [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    ASSERT_GE(shared->second.size(), 2u) << file << ": no two of 40 seeds show the same first board";
    const uint64_t a = shared->second.front(), b = shared->second.back();
    // Whole rounds: a player that tried its spots on rounds of its own would play them out.
    const FirstTurn first = Play(file, a, AutoPolicy::Best);
    const FirstTurn second = Play(file, b, AutoPolicy::Best);
    ASSERT_EQ(first.board, shared->first);
    ASSERT_EQ(second.board, shared->first);
    ASSERT_FALSE(first.white.empty()) << file << " seed " << a << ": white placed nothing";
    EXPECT_EQ(first.white, second.white) << file << ", board " << shared->first << "seeds " << a << " and " << b;
}

std::string LevelName(const testing::TestParamInfo<std::string>& info) {
    return fs::path(info.param).stem().string();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, StrongWhite, testing::ValuesIn(ShippedLevelFiles()), LevelName);

}  // namespace
}  // namespace lt

namespace lt {
namespace {

class StrongTableOf : public testing::TestWithParam<std::string> {};

// Every shipped level ships the answers worked out from this very file, for every board of a
// white turn but the last; the answers of the turn before the last are the search's own.
TEST_P(StrongTableOf, ItsLevelAnswersEveryBoardButTheLastTurnsAsTheSearchDoes) {
    LevelLoad load = LoadLevelFile(GetParam());
    ASSERT_FALSE(load.error) << load.error->Line();
    const LevelData& level = *load.level;
    const StrongTableLoad table = LoadStrongTable(level);
    ASSERT_TRUE(table.table) << table.error << " (looptrail-levels advise " << level.file << " works it out anew)";
    WhiteSearch search(level);
    const WhiteTurn* sample = nullptr;
    const std::vector<WhiteTurn> turns = search.TurnsBeforeTheLast();
    EXPECT_EQ(turns.size(), table.table->answers.size()) << level.file;
    for (const WhiteTurn& turn : turns) {
        const auto it = table.table->answers.find(BoardKey(turn));
        ASSERT_NE(it, table.table->answers.end()) << level.file << ": no answer for " << BoardKey(turn);
        EXPECT_NE(std::find(turn.open.begin(), turn.open.end(), it->second.spot), turn.open.end())
            << level.file << ", " << BoardKey(turn) << ": " << it->second.spot << " is not open";
        // The cheapest board to work out again: one of the turn before the last.
        if (sample == nullptr || turn.white.size() > sample->white.size()) sample = &turn;
    }
    if (sample == nullptr) return;
    const WhiteAdvice advice = search.Advise(*sample);
    const StrongAnswer& shipped = table.table->answers.at(BoardKey(*sample));
    EXPECT_EQ(advice.spot, shipped.spot) << level.file << ", " << BoardKey(*sample);
    EXPECT_NEAR(advice.value, shipped.value, 1e-4) << level.file << ", " << BoardKey(*sample);
    EXPECT_NEAR(advice.win, shipped.win, 1e-4) << level.file << ", " << BoardKey(*sample);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, StrongTableOf, testing::ValuesIn(ShippedLevelFiles()), LevelName);

TEST(StrongTable, ReadingRefusesABadTableNamingItsField) {
    const std::string good =
        R"({"level": "Lvl19", "fingerprint": "00", "spots": ["R1", "R2", "R3"],
            "answers": [[[0], [[[], 1, 7500, 5000], [[2], 1, 10000, 10000]]], [[], [[[0], 2, 5000, 0]]]]})";
    const StrongTableLoad ok = ParseStrongTable(good, "t.json");
    ASSERT_TRUE(ok.table) << ok.error;
    EXPECT_EQ(ok.table->answers.size(), 3u);
    EXPECT_EQ(ok.table->answers.at("R1|").spot, "R2");
    EXPECT_DOUBLE_EQ(ok.table->answers.at("R1|").value, 0.75);
    EXPECT_DOUBLE_EQ(ok.table->answers.at("R1|").win, 0.5);
    EXPECT_EQ(ok.table->answers.at("R1|R3").spot, "R2");
    EXPECT_EQ(ok.table->answers.at("|R1").spot, "R3");
    // Written out and read back, a table is the same table.
    const StrongTableLoad again = ParseStrongTable(StrongTableText(*ok.table), "t.json");
    ASSERT_TRUE(again.table) << again.error;
    EXPECT_EQ(again.table->level, "Lvl19");
    ASSERT_EQ(again.table->answers.size(), ok.table->answers.size());
    for (const auto& [board, a] : ok.table->answers) {
        const StrongAnswer& b = again.table->answers.at(board);
        EXPECT_EQ(b.spot, a.spot) << board;
        EXPECT_DOUBLE_EQ(b.value, a.value) << board;
        EXPECT_DOUBLE_EQ(b.win, a.win) << board;
    }
    struct Case {
        const char* name;
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {"not JSON", "{", "not a JSON object"},
        {"no level", R"({"fingerprint": "00", "spots": [], "answers": []})", "level"},
        {"no fingerprint", R"({"level": "L", "spots": [], "answers": []})", "fingerprint"},
        {"no spots", R"({"level": "L", "fingerprint": "00", "answers": []})", "spots"},
        {"a spot without a name", R"({"level": "L", "fingerprint": "00", "spots": ["R1", ""], "answers": []})", "spots"},
        {"answers not a list", R"({"level": "L", "fingerprint": "00", "spots": ["R1"], "answers": {}})", "answers"},
        {"a board without answers", R"({"level": "L", "fingerprint": "00", "spots": ["R1"], "answers": [[[0]]]})",
         "answers[0]"},
        {"black on a spot not listed",
         R"({"level": "L", "fingerprint": "00", "spots": ["R1", "R2"], "answers": [[[2], [[[], 1, 5000, 5000]]]]})",
         "answers[0]"},
        {"an answer of three",
         R"({"level": "L", "fingerprint": "00", "spots": ["R1", "R2"], "answers": [[[0], [[[], 1, 5000]]]]})",
         "answers[0][1][0]"},
        {"an answer on a spot not listed",
         R"({"level": "L", "fingerprint": "00", "spots": ["R1", "R2"], "answers": [[[0], [[[], 2, 5000, 5000]]]]})",
         "answers[0][1][0]"},
        {"a value over 1",
         R"({"level": "L", "fingerprint": "00", "spots": ["R1", "R2"], "answers": [[[0], [[[], 1, 15000, 5000]]]]})",
         "answers[0][1][0]"},
        {"more wins than worth",
         R"({"level": "L", "fingerprint": "00", "spots": ["R1", "R2"], "answers": [[[0], [[[], 1, 5000, 7500]]]]})",
         "answers[0][1][0]"},
        {"a value not in ten-thousandths",
         R"({"level": "L", "fingerprint": "00", "spots": ["R1", "R2"], "answers": [[[0], [[[], 1, 0.5, 0]]]]})",
         "answers[0][1][0]"},
        {"a board answered twice",
         R"({"level": "L", "fingerprint": "00", "spots": ["R1", "R2"],
             "answers": [[[0], [[[], 1, 5000, 5000]]], [[0], [[[], 1, 5000, 5000]]]]})",
         "answers[1][1][0]"},
    };
    for (const Case& c : cases) {
        const StrongTableLoad load = ParseStrongTable(c.text, "t.json");
        EXPECT_FALSE(load.table) << c.name;
        EXPECT_NE(load.error.find("t.json: " + std::string(c.field)), std::string::npos) << c.name << ": " << load.error;
    }
}

// A table worked out from another version of the level is not used: its answers would be
// for another board.
TEST(StrongTable, ATableOfAnotherVersionOfTheLevelIsNotUsed) {
    const fs::path dir = fs::temp_directory_path() / ("looptrail-strong-" + std::to_string(::getpid()));
    fs::create_directories(dir / "strong");
    const fs::path shipped = fs::path(DefaultLevelDir()) / "lvl19.json";
    fs::copy_file(shipped, dir / "lvl19.json", fs::copy_options::overwrite_existing);
    fs::copy_file(StrongTablePath(shipped.string()), dir / "strong" / "lvl19.json", fs::copy_options::overwrite_existing);
    LevelLoad load = LoadLevelFile((dir / "lvl19.json").string());
    ASSERT_FALSE(load.error) << load.error->Line();
    EXPECT_TRUE(LoadStrongTable(*load.level).table) << LoadStrongTable(*load.level).error;
    {
        std::ofstream out(dir / "lvl19.json", std::ios::app);
        out << "\n";  // the same level to the loader, another file to the table
    }
    const StrongTableLoad stale = LoadStrongTable(*load.level);
    EXPECT_FALSE(stale.table);
    EXPECT_NE(stale.error.find("fingerprint"), std::string::npos) << stale.error;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lt
