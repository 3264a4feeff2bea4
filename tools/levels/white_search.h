// A strong white player that does not know black's future draws. For each spot white could
// take, it weighs every draw the computer could make next (black_draws.h), white's best
// answer to each, and so on to the end of the placements, where a round played with those
// dots decides (win 1, draw ½, loss 0): the expected result of each move. Rounds already
// played are kept, and a move is given up as soon as it can no longer beat the best one
// found, so a whole level costs a few thousand rounds at most.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "levels/level_data.h"
#include "tools/levels/round_play.h"

namespace lt {

class WhiteSearch {
public:
    explicit WhiteSearch(const LevelData& level);

    // The strong white's spot at this turn of a round.
    std::string Choose(const WhiteTurn& turn);

    // The expected result of the strong white's play from the start of a round, over all of
    // black's draws (win 1, draw ½, loss 0).
    double ExpectedValue();

    // Spots the computer can draw in some round, whatever white does; spots white can take.
    std::set<std::string> BlackReachable();
    std::set<std::string> WhiteUsable() const;

    // The outcome of the round with these dots, if it was played for the search.
    const Outcome* Known(const std::vector<PlacedDot>& dots) const;

    int64_t RoundsPlayed() const { return roundsPlayed_; }
    // A round the search wanted that gave no result (a line running for ever), if any.
    const std::string& Problem() const { return problem_; }

private:
    struct State {
        size_t step = 0;              // index into the level's placement order
        std::vector<int> black;       // in slot order
        std::vector<int> white;       // in slot order
        std::vector<int> list;        // the computer's list (turn-based)
    };

    enum class Slot { Black1, White1, Black2, White2, Black3, White3 };

    double Eval(const State& s, double alpha);
    double Leaf(const State& s);
    std::vector<int> WhiteOptions(const State& s) const;
    std::vector<int> OrderedOptions(const State& s);
    std::string StateKey(const State& s) const;
    std::string LeafKey(const std::vector<int>& black, const std::vector<int>& white) const;
    State FromTurn(const WhiteTurn& turn) const;
    int SpotIndex(const std::string& name) const;
    void CollectBlack(const State& s, std::set<std::string>& visited, std::set<int>& reached);
    State After(const State& s, int spot, const std::vector<int>* list) const;

    const LevelData& level_;
    std::vector<Slot> order_;
    std::vector<int> startList_;
    Vec3 black2Start_;
    struct Memo {
        double value;
        bool exact;
    };
    std::map<std::string, Memo> memo_;
    std::map<std::string, Outcome> leaves_;
    std::map<size_t, std::map<int, int>> history_;  // by step: how often each spot was white's best
    int64_t roundsPlayed_ = 0;
    std::string problem_;
};

// The value a round's result has for white.
double ResultValue(Outcome outcome);

}  // namespace lt
