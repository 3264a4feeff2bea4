/*
 * Works out how well white can do on a level when it answers as well as possible, in the share of
 * rounds won. A State holds the spots taken, the computer's list and a step into order_; Eval
 * walks it slot by slot, taking the best of white's spots and the chance-weighted sum of black's
 * draws, and Leaf has PlayGiven play the finished set of dots. Spots are indexes into the level's
 * list. Played rounds, state values and the counts of good answers stay in the object, so later
 * calls on the same search get cheaper.
 */
#include "tools/levels/white_search.h"

#include <algorithm>
#include <limits>

#include "tools/levels/black_draws.h"

namespace lt {

// A draw is worth half a win: a half chance of winning and 0.3 of a draw make 0.65. A round
// without a result counts as lost, so it can't make a spot look good.
double ResultValue(Outcome outcome) {
    switch (outcome) {
        case Outcome::White: return 1.0;
        case Outcome::Draw: return 0.5;
        case Outcome::Black:
        case Outcome::None: return 0.0;
    }
    return 0.0;
}

namespace {

constexpr double kBest = 1.0;  // nothing beats a sure win
// Chances add up in floating point: values this close are the same value.
constexpr double kSame = 1e-9;

}  // namespace

WhiteSearch::WhiteSearch(const LevelData& level) : level_(level) {
    if (level.kind == LevelKind::TurnBased) {
        switch (level.turns) {
            case 1: order_ = {Slot::Black1, Slot::White3}; break;
            // Two turns leave out White 1 and Black 2, so one black dot is down when Black 3 is
            // drawn, and black2Start_ stands in for the second.
            case 2: order_ = {Slot::Black1, Slot::White2, Slot::Black3, Slot::White3}; break;
            // Three turns land here, as does any count other than 1 and 2.
            default: order_ = {Slot::Black1, Slot::White1, Slot::Black2, Slot::White2, Slot::Black3, Slot::White3}; break;
        }
        for (const std::string& name : level.candidates) startList_.push_back(SpotIndex(name));
        black2Start_ = BlackMarkerStart(level).black2;
    } else {
        // Black has no step here: its three spots are in the State from the start.
        order_ = {Slot::White1, Slot::White2};
    }
}

// The first spot of that name wins. A name the level lacks gives -1, which Choose skips.
int WhiteSearch::SpotIndex(const std::string& name) const {
    for (size_t i = 0; i < level_.spots.size(); ++i) {
        if (level_.spots[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// A round is known by which slot took which spot. The same spots taken by other slots of a
// side can play otherwise: heads of lower slots touch first, and that decides a junction
// both sides reach in the same step.
std::string WhiteSearch::LeafKey(const std::vector<int>& black, const std::vector<int>& white) const {
    // Black 0, 4, 2 and white 1, 3 give "0,4,2,|1,3,". The commas keep spots 1 and 2 apart from
    // spot 12.
    std::string key;
    for (int i : black) key += std::to_string(i) + ",";
    key += "|";
    for (int i : white) key += std::to_string(i) + ",";
    return key;
}

std::string WhiteSearch::StateKey(const State& s) const {
    // The list belongs in the key because black's later draws come from it: the same dots with
    // another list can have another value.
    std::string key = std::to_string(s.step) + ":" + LeafKey(s.black, s.white) + "|";
    for (int i : s.list) key += std::to_string(i) + ",";
    return key;
}

std::vector<int> WhiteSearch::WhiteOptions(const State& s) const {
    std::vector<int> out;
    const bool turnBased = level_.kind == LevelKind::TurnBased;
    const int tappable = level_.floorMask | level_.floorMask2;
    for (size_t i = 0; i < level_.spots.size(); ++i) {
        const LevelSpot& spot = level_.spots[i];
        const int index = static_cast<int>(i);
        if (turnBased && spot.tag == "NonPlable") continue;
        // The two kinds of level limit taps differently: by tag above, by floor layer here. If the
        // two masks together are 256, which is 1 << 8, spots on "Floor2" are left out and the
        // others stay.
        if (!turnBased && (tappable & (spot.layer == "Floor2" ? 1 << 9 : 1 << 8)) == 0) continue;
        if (std::find(s.black.begin(), s.black.end(), index) != s.black.end()) continue;
        if (std::find(s.white.begin(), s.white.end(), index) != s.white.end()) continue;
        out.push_back(index);
    }
    return out;
}

// Spots that were white's best answer at this step elsewhere in the search come first: a good
// answer found early lets the others be given up sooner.
std::vector<int> WhiteSearch::OrderedOptions(const State& s) {
    std::vector<int> options = WhiteOptions(s);
    const std::map<int, int>& counts = history_[s.step];
    // The sort is stable, so spots with equal counts keep the file order and a run can be
    // repeated.
    std::stable_sort(options.begin(), options.end(), [&](int a, int b) {
        const auto ia = counts.find(a), ib = counts.find(b);
        return (ia == counts.end() ? 0 : ia->second) > (ib == counts.end() ? 0 : ib->second);
    });
    return options;
}

// Works on a copy, so the caller can try its next option from the same state. White's moves pass
// no list and keep the present one; a black draw brings the list it leaves behind.
WhiteSearch::State WhiteSearch::After(const State& s, int spot, const std::vector<int>* list) const {
    State next = s;
    const Slot slot = order_[s.step];
    const bool black = slot == Slot::Black1 || slot == Slot::Black2 || slot == Slot::Black3;
    (black ? next.black : next.white).push_back(spot);
    if (list != nullptr) next.list = *list;
    ++next.step;
    return next;
}

double WhiteSearch::Leaf(const State& s) {
    const std::string key = LeafKey(s.black, s.white);
    auto it = leaves_.find(key);
    if (it == leaves_.end()) {
        std::vector<std::string> black, white;
        for (int i : s.black) black.push_back(level_.spots[static_cast<size_t>(i)].name);
        for (int i : s.white) white.push_back(level_.spots[static_cast<size_t>(i)].name);
        const RoundOutcome r = PlayGiven(level_, black, white);
        ++roundsPlayed_;
        // The first failure is kept for reporting. The result is stored either way, so a failed
        // round isn't played again.
        if (r.result == Outcome::None && problem_.empty()) problem_ = r.error;
        it = leaves_.emplace(key, r.result).first;
    }
    return ResultValue(it->second);
}

// The expected value of a state, exact when it beats `alpha`; otherwise an upper bound that
// does not (the caller has something at least as good already).
double WhiteSearch::Eval(const State& s, double alpha) {
    if (s.step == order_.size()) return Leaf(s);
    const std::string key = StateKey(s);
    if (const auto it = memo_.find(key); it != memo_.end()) {
        // An exact value serves any caller, a bound just those it can't beat. A bound of 0.6
        // settles the matter for an alpha of 0.6 but not for 0.5, where the state has to be
        // searched again.
        if (it->second.exact || it->second.value <= alpha) return it->second.value;
    }
    const Slot slot = order_[s.step];
    double value = 0.0;
    bool exact = true;
    if (slot == Slot::White1 || slot == Slot::White2 || slot == Slot::White3) {
        double best = -1.0;
        int bestOption = -1;
        for (int option : OrderedOptions(s)) {
            // Each option has to beat the best so far as well as alpha: with alpha 0.4 and a best
            // of 0.55 the next is given up once it can't pass 0.55.
            const double v = Eval(After(s, option, nullptr), std::max(alpha, best));
            if (v > best + kSame) {
                best = v;
                bestOption = option;
            }
            if (best >= kBest - kSame) break;
        }
        if (bestOption >= 0) ++history_[s.step][bestOption];
        value = best;
        // If nothing beat alpha, the options' values may be bounds, and so is their maximum.
        exact = best > alpha;
    } else {
        std::vector<BlackDraw> draws;
        if (slot == Slot::Black1) {
            draws = Black1Draws(s.list, level_.blRand);
        } else if (slot == Slot::Black2) {
            draws = Black2Draws(level_, s.list, level_.blRand, SpotPosition(level_, s.black[0]),
                                TappedPosition(level_, s.white.back()));
        } else {
            // The rule for Black 3 measures from the second black dot, or from its waiting marker
            // when none was placed.
            const Vec3 black2 = s.black.size() >= 2 ? SpotPosition(level_, s.black[1]) : black2Start_;
            draws = Black3Draws(level_, s.list, level_.blRand, SpotPosition(level_, s.black[0]), black2,
                                TappedPosition(level_, s.white.back()));
        }
        double total = 0.0;
        double rest = 1.0;
        for (const BlackDraw& d : draws) {
            // What this draw must be worth for the whole to still beat alpha.
            const double need = (alpha - total - (rest - d.chance) * kBest) / d.chance;
            if (need >= kBest - kSame) {
                // Not even a sure win here would do. The bound is alpha itself: the sum that
                // shows it may come out a hair above alpha in floating point.
                value = alpha;
                exact = false;
                break;
            }
            const double v = Eval(After(s, d.spot, &d.list), need);
            total += d.chance * v;
            rest -= d.chance;
            if (v <= need) {
                // In that example a first draw worth 0.1 ends the sum: even a sure win in the
                // other gives 0.05 + 0.5 = 0.55. The min keeps rounding from lifting the bound
                // above alpha.
                value = std::min(alpha, total + std::max(rest, 0.0) * kBest);
                exact = false;
                break;
            }
        }
        if (exact) value = total;
    }
    // An entry already here was a bound too loose for this alpha, so it can be replaced.
    memo_[key] = {value, exact};
    return value;
}

WhiteSearch::State WhiteSearch::FromTurn(const WhiteTurn& turn) const {
    State s;
    for (const std::string& n : turn.black) s.black.push_back(SpotIndex(n));
    for (const std::string& n : turn.white) s.white.push_back(SpotIndex(n));
    for (const std::string& n : turn.candidates) s.list.push_back(SpotIndex(n));
    if (level_.kind == LevelKind::TurnBased) {
        // Each dot is one step: two black and one white make step 3, which is White 2 in the
        // three-turn order.
        s.step = s.black.size() + s.white.size();
    } else {
        // Black's three dots are all shown before white's first tap.
        s.step = s.white.size();
    }
    return s;
}

// Fits PlayRound as a chooser. Eval may then play whole rounds inside the one that asked, which is
// why NextWhite puts the score manager back.
std::string WhiteSearch::Choose(const WhiteTurn& turn) {
    const State s = FromTurn(turn);
    std::string choice = turn.open.empty() ? std::string() : turn.open.front();
    double best = -1.0;
    for (const std::string& name : turn.open) {
        const int spot = SpotIndex(name);
        if (spot < 0 || s.step >= order_.size()) continue;
        // Passing best as alpha means a later spot is worked out in full only if it can do better.
        // On a tie the earlier spot stays.
        const double v = Eval(After(s, spot, nullptr), best);
        if (v > best + kSame) {
            best = v;
            choice = name;
        }
        if (best >= kBest - kSame) break;
    }
    return choice;
}

double WhiteSearch::ExpectedValue() {
    if (level_.kind == LevelKind::TurnBased) {
        State s;
        s.list = startList_;
        // An alpha of -1 is below any result's value, so no draw is cut short and the sum is
        // exact.
        return Eval(s, -1.0);
    }
    double total = 0.0;
    for (const SingleDraw& d : SinglePlacementDraws(level_)) {
        State s;
        s.black = {d.spots[0], d.spots[1], d.spots[2]};
        // A draw of chance 0.25 worth 1 and one of 0.75 worth 0.5 add up to 0.625.
        total += d.chance * Eval(s, -1.0);
    }
    return total;
}

void WhiteSearch::CollectBlack(const State& s, std::set<std::string>& visited, std::set<int>& reached) {
    // The insert both tests and marks the state, so one reached by several paths is walked once.
    if (s.step == order_.size() || !visited.insert(StateKey(s)).second) return;
    const Slot slot = order_[s.step];
    if (slot == Slot::White1 || slot == Slot::White2 || slot == Slot::White3) {
        // Every spot white could take is followed, not just the good ones, and no round is played.
        for (int option : WhiteOptions(s)) CollectBlack(After(s, option, nullptr), visited, reached);
        return;
    }
    std::vector<BlackDraw> draws;
    if (slot == Slot::Black1) {
        draws = Black1Draws(s.list, level_.blRand);
    } else if (slot == Slot::Black2) {
        draws = Black2Draws(level_, s.list, level_.blRand, SpotPosition(level_, s.black[0]),
                            TappedPosition(level_, s.white.back()));
    } else {
        const Vec3 black2 = s.black.size() >= 2 ? SpotPosition(level_, s.black[1]) : black2Start_;
        draws = Black3Draws(level_, s.list, level_.blRand, SpotPosition(level_, s.black[0]), black2,
                            TappedPosition(level_, s.white.back()));
    }
    for (const BlackDraw& d : draws) {
        reached.insert(d.spot);
        CollectBlack(After(s, d.spot, &d.list), visited, reached);
    }
}

std::set<std::string> WhiteSearch::BlackReachable() {
    std::set<int> reached;
    if (level_.kind == LevelKind::TurnBased) {
        std::set<std::string> visited;
        State s;
        s.list = startList_;
        CollectBlack(s, visited, reached);
    } else {
        // White has no say in these draws, so there is nothing to walk: the three spots of each
        // draw are taken as they are.
        for (const SingleDraw& d : SinglePlacementDraws(level_)) reached.insert(d.spots, d.spots + 3);
    }
    std::set<std::string> names;
    for (int i : reached) names.insert(level_.spots[static_cast<size_t>(i)].name);
    return names;
}

std::set<std::string> WhiteSearch::WhiteUsable() const {
    std::set<std::string> names;
    // In an empty State no spot is taken, so what remains is the limit set by tag or floor.
    for (int i : WhiteOptions(State{})) names.insert(level_.spots[static_cast<size_t>(i)].name);
    return names;
}

// Looks up without playing: null means the search never needed this round. Dots must come in the
// order they were placed, since the key depends on it. The result points into leaves_, so it must
// not outlive the search.
const Outcome* WhiteSearch::Known(const std::vector<PlacedDot>& dots) const {
    std::vector<int> black, white;
    for (const PlacedDot& d : dots) (d.slot.rfind("Black", 0) == 0 ? black : white).push_back(SpotIndex(d.spot));
    const auto it = leaves_.find(LeafKey(black, white));
    return it == leaves_.end() ? nullptr : &it->second;
}

}  // namespace lt
