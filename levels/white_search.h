// The strong white player: the game's hints and round reviews, `looptrail-sim --auto-white
// best` and the level tool's balance all ask this one. It sees only the board: what the
// computer may still draw follows from the dots placed so far (black_draws.h), weighed by
// how likely each way of reaching this board was, never from the round's random numbers.
// For each spot white could take, it weighs every draw the computer could make next, white's
// best answer to each, and so on to the end of the placements, where a round played with
// those dots decides (win 1, draw ½, loss 0): the expected result of each move. Rounds
// already played are kept, and a move is given up as soon as it can no longer beat the best
// one found, so a whole level costs a few thousand rounds at most.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "levels/black_draws.h"
#include "levels/level_data.h"
#include "levels/round_play.h"
#include "levels/strong_table.h"

namespace lt {

// The strong white's answer at one turn: its spot, the expected result of the round with it
// (win 1, draw ½) and the chance of winning the round with it, playing on as strongly.
struct WhiteAdvice {
    std::string spot;  // empty when white has no move here
    double value = 0.0;
    double win = 0.0;
};

class WhiteSearch {
public:
    // With a table of answers worked out ahead (strong_table.h), a board it holds is answered
    // from it at once.
    explicit WhiteSearch(const LevelData& level, const StrongTable* table = nullptr);

    // The strong white's spot at this turn of a round.
    std::string Choose(const WhiteTurn& turn) { return Advise(turn).spot; }
    // Its spot, with what the round is worth with it.
    WhiteAdvice Advise(const WhiteTurn& turn);
    // What the round is worth with this spot at this turn, playing on strongly after it.
    WhiteAdvice Weigh(const WhiteTurn& turn, const std::string& spot);

    // The expected result of the strong white's play from the start of a round, over all of
    // black's draws (win 1, draw ½, loss 0).
    double ExpectedValue();

    // The boards of every white turn but the last that some round can show, whatever white
    // plays: what a table of answers holds.
    std::vector<WhiteTurn> TurnsBeforeTheLast();
    // The spots white may take on this board, in the level's order.
    std::vector<std::string> Open(const WhiteTurn& turn) const;
    // Whether white's turn on this board is its last of the round.
    bool LastTurn(const WhiteTurn& turn) const;
    // The boards white may face at its next turn after taking `spot` here (none after its
    // last), whatever the computer draws in between.
    std::vector<WhiteTurn> NextTurns(const WhiteTurn& turn, const std::string& spot);

    // Spots the computer can draw in some round, whatever white does; spots white can take.
    std::set<std::string> BlackReachable();
    std::set<std::string> WhiteUsable() const;

    // The outcome of the round with these dots, if it was played for the search.
    const Outcome* Known(const std::vector<PlacedDot>& dots) const;
    // Rounds played elsewhere (a level's end states, exact_play.h), by RoundKey: the search
    // reads them instead of playing them again.
    void Know(const std::map<std::string, Outcome>& rounds);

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

    struct Worth {
        double value = 0.0;
        double win = 0.0;  // when the value is exact
    };
    // The boards the computer's hidden list may stand at, with their chances.
    std::vector<std::pair<double, State>> Beliefs(const WhiteTurn& turn);
    Worth Mixed(const std::vector<std::pair<double, State>>& beliefs, int spot, double alpha);
    std::vector<BlackDraw> Draws(const State& s) const;
    Worth Eval(const State& s, double alpha);
    Worth Leaf(const State& s);
    std::vector<int> Options(const State& s) const { return WhiteOptions(level_, s.black, s.white); }
    std::vector<int> OrderedOptions(const State& s);
    std::string StateKey(const State& s) const;
    int SpotIndex(const std::string& name) const;
    void CollectBlack(const State& s, std::set<std::string>& visited, std::set<int>& reached);
    void CollectTurns(const State& s, std::set<std::string>& visited, std::map<std::string, WhiteTurn>& turns);
    WhiteTurn TurnOf(const State& s) const;
    State After(const State& s, int spot, const std::vector<int>* list) const;

    const LevelData& level_;
    const StrongTable* table_;
    std::vector<PlaceSlot> order_;
    std::vector<int> startList_;
    Vec3 black2Start_;
    struct Memo {
        double value;
        double win;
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
