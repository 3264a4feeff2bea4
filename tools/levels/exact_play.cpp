/*
 * Walks the tree of rounds a level allows, black's draws branching by chance and white's turns by
 * free spot, and computes exact figures from the outcomes at its leaves. The work has an order:
 * LeavesUnder lists the end states below a range of first choices, Play runs them, and Add stores
 * the results under their keys. RandomWhite, BestFixedOrder and OneDotChoices then walk the same
 * tree again and look outcomes up instead of playing. An end state not yet added reads as
 * Outcome::None, which counts as neither win nor draw, so the figures are exact only once the
 * whole tree has been added.
 */
#include "tools/levels/exact_play.h"

#include <algorithm>

#include "levels/black_draws.h"
#include "scoring/score_manager.h"

namespace lt {

// Sets the order of slots that State::step indexes; each turn-based order starts with Black1 and
// ends with White3. The level is held by reference and must outlive this object. Candidate names
// become spot indices in list order, and names without a spot are dropped.
EndStates::EndStates(const LevelData& level) : level_(level) {
    if (level.kind == LevelKind::TurnBased) {
        switch (level.turns) {
            case 1: order_ = {Slot::Black1, Slot::White3}; break;
            case 2: order_ = {Slot::Black1, Slot::White2, Slot::Black3, Slot::White3}; break;
            default: order_ = {Slot::Black1, Slot::White1, Slot::Black2, Slot::White2, Slot::Black3, Slot::White3}; break;
        }
        for (const std::string& name : level.candidates) {
            for (size_t i = 0; i < level.spots.size(); ++i) {
                if (level.spots[i].name == name) startList_.push_back(static_cast<int>(i));
            }
        }
        // Stands in for Black 2's position in the Black 3 draw when the order has no Black2 slot,
        // as with two turns.
        black2Start_ = BlackMarkerStart(level).black2;
    } else {
        order_ = {Slot::White1, Slot::White2};
    }
}

// Black {3, 0} and white {5} give "3,0,|5,". The comma after each index keeps {1, 12} apart from
// {11, 2}, and the same spots taken in another order make another key.
std::string EndStates::Key(const std::vector<int>& black, const std::vector<int>& white) {
    std::string key;
    for (int i : black) key += std::to_string(i) + ",";
    key += "|";
    for (int i : white) key += std::to_string(i) + ",";
    return key;
}

bool EndStates::WhiteStep(const State& s) const {
    const Slot slot = order_[s.step];
    return slot == Slot::White1 || slot == Slot::White2 || slot == Slot::White3;
}

// The free spots in ascending index. Turn-based levels rule spots out by tag, single placement by
// layer: a Floor2 spot needs bit 9 in either floor mask, any other spot bit 8.
std::vector<int> EndStates::WhiteOptions(const State& s) const {
    std::vector<int> out;
    const bool turnBased = level_.kind == LevelKind::TurnBased;
    const int tappable = level_.floorMask | level_.floorMask2;
    for (size_t i = 0; i < level_.spots.size(); ++i) {
        const LevelSpot& spot = level_.spots[i];
        const int index = static_cast<int>(i);
        if (turnBased && spot.tag == "NonPlable") continue;
        if (!turnBased && (tappable & (spot.layer == "Floor2" ? 1 << 9 : 1 << 8)) == 0) continue;
        if (std::find(s.black.begin(), s.black.end(), index) != s.black.end()) continue;
        if (std::find(s.white.begin(), s.white.end(), index) != s.white.end()) continue;
        out.push_back(index);
    }
    return out;
}

// The side is read from the step before it advances; the state passed in stays as it was, so
// callers can branch from it repeatedly.
EndStates::State EndStates::After(const State& s, int spot) const {
    State next = s;
    (WhiteStep(s) ? next.white : next.black).push_back(spot);
    ++next.step;
    return next;
}

// Call it at a black step only. From Black2 on it reads black's first spot and white's latest,
// which the slot order has already filled.
std::vector<EndStates::Draw> EndStates::BlackDraws(const State& s) const {
    std::vector<BlackDraw> draws;
    const Slot slot = order_[s.step];
    if (slot == Slot::Black1) {
        draws = Black1Draws(s.list, level_.blRand);
    } else if (slot == Slot::Black2) {
        draws = Black2Draws(level_, s.list, level_.blRand, SpotPosition(level_, s.black[0]), TappedPosition(level_, s.white.back()));
    } else {
        const Vec3 black2 = s.black.size() >= 2 ? SpotPosition(level_, s.black[1]) : black2Start_;
        draws = Black3Draws(level_, s.list, level_.blRand, SpotPosition(level_, s.black[0]), black2,
                            TappedPosition(level_, s.white.back()));
    }
    std::vector<Draw> out;
    for (const BlackDraw& d : draws) {
        State next = After(s, d.spot);
        // Each draw hands on its own list, and black's next draw in that branch starts from it.
        next.list = d.list;
        out.push_back({d.chance, std::move(next)});
    }
    return out;
}

// Turn-based roots stand at step 1 with Black1 placed. Single-placement roots stand at step 0 with
// all three black spots filled, since that order holds white slots alone.
std::vector<std::pair<double, EndStates::State>> EndStates::Roots() const {
    std::vector<std::pair<double, State>> out;
    if (level_.kind == LevelKind::TurnBased) {
        State start;
        start.list = startList_;
        for (Draw& d : BlackDraws(start)) out.emplace_back(d.chance, std::move(d.next));
    } else {
        for (const SingleDraw& d : SinglePlacementDraws(level_)) {
            State s;
            s.black = {d.spots[0], d.spots[1], d.spots[2]};
            out.emplace_back(d.chance, std::move(s));
        }
    }
    return out;
}

size_t EndStates::Choices() const { return Roots().size(); }

// Depth first, ignoring chances. A leaf is black's indices, -1, then white's: {3, 0, -1, 5}. No
// index is negative, so -1 can divide the sides.
void EndStates::Collect(const State& s, std::vector<std::vector<int>>& leaves) const {
    if (s.step == order_.size()) {
        std::vector<int> leaf = s.black;
        leaf.push_back(-1);
        leaf.insert(leaf.end(), s.white.begin(), s.white.end());
        leaves.push_back(std::move(leaf));
        return;
    }
    if (WhiteStep(s)) {
        for (int option : WhiteOptions(s)) Collect(After(s, option), leaves);
        return;
    }
    for (const Draw& d : BlackDraws(s)) Collect(d.next, leaves);
}

std::vector<std::vector<int>> EndStates::LeavesUnder(size_t first, size_t last) const {
    const auto roots = Roots();
    std::vector<std::vector<int>> leaves;
    for (size_t i = first; i < last && i < roots.size(); ++i) Collect(roots[i].second, leaves);
    std::sort(leaves.begin(), leaves.end());
    // Different draws can end with the same spots in the same order; sorting brings such leaves
    // together so each is played once. A last beyond the number of roots is cut to it.
    leaves.erase(std::unique(leaves.begin(), leaves.end()), leaves.end());
    return leaves;
}

std::vector<std::pair<std::string, Outcome>> EndStates::Play(const std::vector<std::vector<int>>& leaves,
                                                             const std::function<void()>& played) const {
    std::vector<std::pair<std::string, Outcome>> out;
    for (const std::vector<int>& leaf : leaves) {
        std::vector<int> black, white;
        std::vector<std::string> blackNames, whiteNames;
        bool pastBlack = false;
        for (int i : leaf) {
            if (i < 0) {
                pastBlack = true;
                continue;
            }
            (pastBlack ? white : black).push_back(i);
            (pastBlack ? whiteNames : blackNames).push_back(level_.spots[static_cast<size_t>(i)].name);
        }
        ScoreManager* const current = ScoreManager::sm;
        const RoundOutcome r = PlayGiven(level_, blackNames, whiteNames);
        // Puts back the manager that was current before the round, whatever PlayGiven did to the
        // global.
        ScoreManager::sm = current;
        // The first problem is kept and later ones do not replace it. The round's None still goes
        // into the results.
        if (r.result == Outcome::None && problem_.empty()) problem_ = r.error;
        out.emplace_back(Key(black, white), r.result);
        if (played) played();
    }
    return out;
}

void EndStates::Add(const std::vector<std::pair<std::string, Outcome>>& outcomes) {
    // A key that comes again overwrites its earlier outcome, so merging overlapping chunks does
    // not inflate Known().
    for (const auto& [key, outcome] : outcomes) outcomes_[key] = outcome;
}

Outcome EndStates::Leaf(const State& s) const {
    const auto it = outcomes_.find(Key(s.black, s.white));
    return it == outcomes_.end() ? Outcome::None : it->second;
}

// The expected result from this state on: white's options weigh equally, black's draws by their
// chance. Two options with win chances 1.0 and 0.5 give 0.75.
EndStates::Chances EndStates::Random(const State& s) const {
    Chances c;
    if (s.step == order_.size()) {
        const Outcome o = Leaf(s);
        c.win = o == Outcome::White ? 1.0 : 0.0;
        c.draw = o == Outcome::Draw ? 1.0 : 0.0;
        return c;
    }
    if (WhiteStep(s)) {
        const std::vector<int> options = WhiteOptions(s);
        for (int option : options) {
            const Chances n = Random(After(s, option));
            c.win += n.win / static_cast<double>(options.size());
            c.draw += n.draw / static_cast<double>(options.size());
        }
        return c;
    }
    for (const Draw& d : BlackDraws(s)) {
        const Chances n = Random(d.next);
        c.win += d.chance * n.win;
        c.draw += d.chance * n.draw;
    }
    return c;
}

EndStates::Chances EndStates::RandomWhite() const {
    Chances c;
    for (const auto& [chance, s] : Roots()) {
        const Chances n = Random(s);
        c.win += chance * n.win;
        c.draw += chance * n.draw;
    }
    return c;
}

namespace {

// A white state whose spot the list does not settle yet, with its chance.
template <class State>
struct Open {
    double chance;
    State state;
};

}  // namespace

// A depth-first search over lists, built one spot at a time. Appending never alters a turn already
// settled, because earlier entries come first, so wins counted so far stand and only the open
// turns need following further.
EndStates::FixedOrder EndStates::BestFixedOrder() const {
    using Item = Open<State>;
    FixedOrder best;
    // Below any real chance, so the first complete list is taken even if it never wins.
    best.win = -1.0;
    std::vector<int> list;

    // Follows the round from `s` with white keeping to `list`: wins go to `value`, white
    // turns the list does not settle to `open`.
    std::function<void(double, const State&, double&, std::vector<Item>&)> follow;
    follow = [&](double chance, const State& s, double& value, std::vector<Item>& open) {
        if (s.step == order_.size()) {
            if (Leaf(s) == Outcome::White) value += chance;
            return;
        }
        if (WhiteStep(s)) {
            const std::vector<int> options = WhiteOptions(s);
            for (int spot : list) {
                if (std::find(options.begin(), options.end(), spot) != options.end()) {
                    follow(chance, After(s, spot), value, open);
                    return;
                }
            }
            open.push_back({chance, s});
            return;
        }
        for (const Draw& d : BlackDraws(s)) follow(chance * d.chance, d.next, value, open);
    };

    std::function<void(const std::vector<Item>&, double)> extend;
    extend = [&](const std::vector<Item>& open, double value) {
        double rest = 0.0;
        for (const Item& item : open) rest += item.chance;
        // Even if every open turn were won, this branch could not beat the best. With 0.40 won,
        // 0.25 open and a best of 0.70, it stops at 0.65. The small tolerance keeps rounding noise
        // from passing as a gain.
        if (value + rest <= best.win + 1e-12) return;
        if (open.empty()) {
            best.win = value;
            best.order.clear();
            for (int spot : list) best.order.push_back(level_.spots[static_cast<size_t>(spot)].name);
            return;
        }
        // Spots some unsettled turn can take, the likeliest first.
        std::map<int, double> reach;
        for (const Item& item : open) {
            for (int spot : WhiteOptions(item.state)) reach[spot] += item.chance;
        }
        std::vector<std::pair<double, int>> next;
        // Negated so that the ascending sort puts the likeliest spot first, ties by lower index.
        // Good lists found early let the bound cut more.
        for (const auto& [spot, chance] : reach) next.emplace_back(-chance, spot);
        std::sort(next.begin(), next.end());
        for (const auto& [minus, spot] : next) {
            // Must come before the follow calls, which read this same list. The spot is new to it,
            // because an open turn has no listed spot among its options; the list therefore cannot
            // grow without end.
            list.push_back(spot);
            std::vector<Item> still;
            double v = value;
            for (const Item& item : open) {
                const std::vector<int> options = WhiteOptions(item.state);
                if (std::find(options.begin(), options.end(), spot) != options.end()) {
                    follow(item.chance, After(item.state, spot), v, still);
                } else {
                    still.push_back(item);
                }
            }
            extend(still, v);
            list.pop_back();
        }
    };

    std::vector<Item> open;
    double value = 0.0;
    for (const auto& [chance, s] : Roots()) follow(chance, s, value, open);
    extend(open, value);
    // Still -1 when no list settled every white turn; the order is then empty.
    if (best.win < 0.0) best.win = 0.0;
    return best;
}

std::vector<EndStates::FirstChoice> EndStates::OneDotChoices() const {
    std::vector<FirstChoice> out;
    if (level_.kind != LevelKind::TurnBased || level_.turns != 1) return out;
    for (const auto& [chance, s] : Roots()) {
        FirstChoice c;
        c.black = level_.spots[static_cast<size_t>(s.black[0])].name;
        c.chance = chance;
        for (int option : WhiteOptions(s)) {
            // With one dot a side, white's reply ends the round, so the state after it is already
            // a leaf.
            const Outcome o = Leaf(After(s, option));
            if (o == Outcome::White || o == Outcome::Draw) c.safeReply = true;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace lt
