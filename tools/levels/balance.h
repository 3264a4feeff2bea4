// How a level plays: white's wins, draws and losses over many rounds against the game's
// computer, for a white that taps at random and for a strong white (white_search.h), the
// rounds each needs to complete the level, and the spots only one side can use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/level_data.h"

namespace lt {

struct PlayStats {
    int rounds = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    int undecided = 0;  // rounds with no result: a line that runs for ever

    double WinRate() const { return rounds > 0 ? static_cast<double>(wins) / rounds : 0.0; }
    double DrawRate() const { return rounds > 0 ? static_cast<double>(draws) / rounds : 0.0; }
    double LossRate() const { return rounds > 0 ? static_cast<double>(losses + undecided) / rounds : 0.0; }
};

// The expected number of rounds until a run completes the level, for a player who wins,
// draws and loses rounds at these rates: a win fills a mark of white's ring, a loss one of
// black's, and when both together fill the ring the loser gives one back; a full black
// ring loses the run and the next starts from empty rings. Empty when it never completes.
std::optional<double> RoundsToComplete(double win, double draw, double loss, int roundsToWin);

struct LevelBalance {
    std::string file;
    std::string key;
    std::string title;
    std::string kind;      // "turn-based" or "single-placement"
    int dots = 0;          // white's dots a round
    int roundsToWin = 0;   // round wins that complete the level
    PlayStats strong;
    PlayStats random;
    std::optional<double> strongRounds;
    std::optional<double> randomRounds;
    double strongExpected = 0.0;     // the search's own expectation (win 1, draw ½)
    std::vector<std::string> whiteOnly;  // spots the computer never takes
    std::vector<std::string> blackOnly;  // spots white cannot take
    int64_t searchRounds = 0;        // rounds the strong white played to think
    int disagreements = 0;           // played rounds whose result differed from the search's
    std::string firstDisagreement;   // the first of them, with its dots
    std::string problem;             // a round without a result, or a level that cannot be read
};

// Plays `seeds` rounds of each kind; `played` is told about each round as it ends.
LevelBalance BalanceLevel(const LevelData& level, int seeds, const std::function<void()>& played = {});

nlohmann::ordered_json BalanceJson(const LevelBalance& b);

// Where levels stand in the menu: pack (0..) and stage ("1", "2", "3" dots a side, or
// "single" for single-placement levels), for the summary and the targets.
struct MenuPlace {
    int pack = -1;
    int index = -1;  // position in the menu order
};

// The summary per pack (min, median and max of the strong win rate, its draws and the
// random win rate) and the balance targets, each with whether it holds.
struct BalanceSummary {
    std::vector<std::string> lines;  // for the terminal
    nlohmann::ordered_json json;
    bool targetsMet = true;
};
BalanceSummary Summarise(const std::vector<LevelBalance>& levels, const std::vector<MenuPlace>& places);

}  // namespace lt
