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
    // Plays the rounds of these end states (each once): key, outcome.
    std::vector<std::pair<std::string, Outcome>> Play(const std::vector<std::vector<int>>& leaves,
                                                      const std::function<void()>& played = {}) const;
    void Add(const std::vector<std::pair<std::string, Outcome>>& outcomes);
    size_t Known() const { return outcomes_.size(); }

    // A uniformly random white: its exact chances of a win and of a draw.
    struct Chances {
        double win = 0.0;
        double draw = 0.0;
    };
    Chances RandomWhite() const;

    // The best white that takes the first free spot of one fixed list whatever black does:
    // its chance of a win and the list (as far as it is ever read).
    struct FixedOrder {
        double win = 0.0;
        std::vector<std::string> order;
    };
    FixedOrder BestFixedOrder() const;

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

    // The leaf key: black's spot indices in slot order, '|', white's.
    static std::string Key(const std::vector<int>& black, const std::vector<int>& white);

private:
    struct State {
        size_t step = 0;
        std::vector<int> black;
        std::vector<int> white;
        std::vector<int> list;
    };
    enum class Slot { Black1, White1, Black2, White2, Black3, White3 };
    struct Draw {
        double chance;
        State next;
    };
    bool WhiteStep(const State& s) const;
    std::vector<int> WhiteOptions(const State& s) const;
    std::vector<Draw> BlackDraws(const State& s) const;
    std::vector<std::pair<double, State>> Roots() const;  // the states after the computer's first choice
    State After(const State& s, int spot) const;
    void Collect(const State& s, std::vector<std::vector<int>>& leaves) const;
    Outcome Leaf(const State& s) const;
    Chances Random(const State& s) const;

    const LevelData& level_;
    std::vector<Slot> order_;
    std::vector<int> startList_;
    Vec3 black2Start_;
    std::map<std::string, Outcome> outcomes_;
    mutable std::string problem_;
};

}  // namespace lt
