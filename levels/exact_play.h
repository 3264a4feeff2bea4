// Every round a level can give: each way the computer can draw (with its chance) and each
// spot white can take, played once and kept. From those end states follow exactly, without
// sampling: what a white that taps at random can expect, the best a white can do that keeps
// to one fixed order of spots whatever black does, and on a level of one dot a side whether
// every spot the computer can take leaves white a reply.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "levels/black_draws.h"
#include "levels/level_data.h"
#include "levels/round_play.h"

namespace lt {

// The rounds of a level, by who took which spot: black's spots in slot order, then white's.
class EndStates {
public:
    explicit EndStates(const LevelData& level);

    // The computer's first choices (turn-based: its Black 1 draws; single placement: its
    // draws of three), a chunk of the work each: the end states under choices [first, last)
    // are played by Play(first, last), so chunks can be shared among workers and merged.
    size_t Choices() const;
    std::vector<std::vector<int>> LeavesUnder(size_t first, size_t last) const;
    // Finer chunks: the spots white may answer a first choice with (1 when white's turn does
    // not come next), and the end states under one of them, sorted, each once; over every
    // reply they are the end states under the choice.
    size_t RepliesTo(size_t choice) const;
    std::vector<std::vector<int>> LeavesUnderReply(size_t choice, size_t reply) const;
    // Plays the rounds of these end states (each once): key, outcome.
    std::vector<std::pair<std::string, Outcome>> Play(const std::vector<std::vector<int>>& leaves,
                                                      const std::function<void()>& played = {}) const;
    void Add(const std::vector<std::pair<std::string, Outcome>>& outcomes);
    // One end state's round, touching nothing of this object: rounds of one level can be
    // played so on several threads at once, and added in their order (the first problem kept).
    struct Played {
        std::string key;
        Outcome outcome = Outcome::None;
        std::string error;  // why it gave no result, when it gave none
    };
    Played PlayOne(const std::vector<int>& leaf, RoundScreen screen = RoundScreen::Whole) const;
    void Add(const Played& played);
    size_t Known() const { return outcomes_.size(); }
    // Every round played so far, by RoundKey (black_draws.h).
    const std::map<std::string, Outcome>& Outcomes() const { return outcomes_; }

    // A uniformly random white: its exact chances of a win and of a draw.
    struct Chances {
        double win = 0.0;
        double draw = 0.0;
    };
    Chances RandomWhite() const;
    // Its part under one of the computer's first choices, weighed by the choice's chance: the
    // sum over every choice in order is RandomWhite.
    Chances RandomUnder(size_t choice) const;

    // The best white that takes the first free spot of one fixed list whatever black does:
    // its chance of a win and the list (as far as it is ever read).
    struct FixedOrder {
        double win = 0.0;
        std::vector<std::string> order;
    };
    FixedOrder BestFixedOrder() const;

    // The same search, resumable (below).
    class FixedOrderSearch;

    // One dot a side: for each spot the computer can take first, whether white has a reply
    // that does not lose.
    struct FirstChoice {
        std::string black;
        double chance = 0.0;
        bool safeReply = false;
    };
    std::vector<FirstChoice> OneDotChoices() const;

    // A problem with a round played (a line running for ever), if any.
    const std::string& Problem() const { return problem_; }

private:
    struct State {
        size_t step = 0;
        std::vector<int> black;
        std::vector<int> white;
        std::vector<int> list;
    };
    struct Draw {
        double chance;
        State next;
    };
    bool WhiteStep(const State& s) const;
    std::vector<int> Options(const State& s) const { return WhiteOptions(level_, s.black, s.white); }
    std::vector<Draw> BlackDraws(const State& s) const;
    std::vector<std::pair<double, State>> Roots() const;  // the states after the computer's first choice
    State After(const State& s, int spot) const;
    void Collect(const State& s, std::vector<std::vector<int>>& leaves) const;
    Outcome Leaf(const State& s) const;
    Chances Random(const State& s) const;

    const LevelData& level_;
    std::vector<PlaceSlot> order_;
    std::vector<int> startList_;
    Vec3 black2Start_;
    std::map<std::string, Outcome> outcomes_;
    mutable std::string problem_;

public:
    // The search for the best fixed order, resumable: each Step tries at most `orders` more
    // extensions of a list, so that it can share a thread with a frame.
    class FixedOrderSearch {
    public:
        explicit FixedOrderSearch(const EndStates& ends);
        bool Step(size_t orders);  // true once done
        FixedOrder Result() const;

    private:
        struct Item {
            double chance;
            State state;
        };
        struct Frame {
            std::vector<Item> open;  // white turns the list does not settle yet
            double value;            // wins the list settles
            std::vector<int> next;   // spots to extend the list with, the likeliest first
            size_t at = 0;
        };
        void Follow(double chance, const State& s, double& value, std::vector<Item>& open) const;
        // Takes the list as it stands with what it leaves open: the best yet, or a frame to
        // extend, or nothing when it cannot beat the best.
        bool Enter(std::vector<Item> open, double value);

        const EndStates& ends_;
        std::vector<int> list_;
        std::vector<Frame> stack_;
        FixedOrder best_;
    };
};

}  // namespace lt
