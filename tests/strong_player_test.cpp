// The strong white player sees the board and nothing else: `looptrail-sim --auto-white best`
// takes the same first spot on every round whose board looks the same when white's turn
// comes, whatever the seed the computer draws with afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/sim.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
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
