/*
 * Treats a level's rounds as a tree that branches at the computer's draws, each with its chance,
 * and at white's free spots. Its end states are first collected as lists of spots, then played,
 * then added to outcomes_ under their round keys. Only after that do the random white's chances,
 * the fixed order search and the one-dot choices have results to read. They walk the tree again
 * and look up each end state instead of playing it.
 */
#include "levels/exact_play.h"

#include <algorithm>
#include <map>

#include "levels/black_draws.h"
#include "scoring/score_manager.h"

namespace lt {

// Keeps a reference to the level, which must therefore outlive this object and stay unchanged. The
// placement order tells at each step whose dot comes next.
EndStates::EndStates(const LevelData& level) : level_(level), order_(PlacementOrder(level)) {
    if (level.kind == LevelKind::TurnBased) {
        startList_ = StartList(level);
        black2Start_ = BlackMarkerStart(level).black2;
    }
}

bool EndStates::WhiteStep(const State& s) const { return IsWhite(order_[s.step]); }

EndStates::State EndStates::After(const State& s, int spot) const {
    State next = s;
    (WhiteStep(s) ? next.white : next.black).push_back(spot);
    ++next.step;
    return next;
}

std::vector<EndStates::Draw> EndStates::BlackDraws(const State& s) const {
    const std::vector<BlackDraw> draws = DrawsAt(level_, order_[s.step], s.list, s.black, s.white, black2Start_);
    std::vector<Draw> out;
    for (const BlackDraw& d : draws) {
        State next = After(s, d.spot);
        // After copies the list from before the draw; the list that comes with this draw has to
        // replace it, or later draws would start from the wrong one.
        next.list = d.list;
        out.push_back({d.chance, std::move(next)});
    }
    return out;
}

std::vector<std::pair<double, EndStates::State>> EndStates::Roots() const {
    std::vector<std::pair<double, State>> out;
    if (level_.kind == LevelKind::TurnBased) {
        State start;
        start.list = startList_;
        for (Draw& d : BlackDraws(start)) out.emplace_back(d.chance, std::move(d.next));
    } else {
        for (const SingleDraw& d : SinglePlacementDraws(level_)) {
            State s;
            // All three black dots are down at once here, while step is still 0.
            s.black = {d.spots[0], d.spots[1], d.spots[2]};
            out.emplace_back(d.chance, std::move(s));
        }
    }
    return out;
}

size_t EndStates::Choices() const { return Roots().size(); }

// Goes depth first and writes each finished round as black's spots, -1, white's spots: black on 4
// and 1, white on 7 and 2 gives {4, 1, -1, 7, 2}. The same list can turn up more than once, so the
// callers sort and remove repeats. A white turn without a free spot adds nothing.
void EndStates::Collect(const State& s, std::vector<std::vector<int>>& leaves) const {
    if (s.step == order_.size()) {
        std::vector<int> leaf = s.black;
        leaf.push_back(-1);
        leaf.insert(leaf.end(), s.white.begin(), s.white.end());
        leaves.push_back(std::move(leaf));
        return;
    }
    if (WhiteStep(s)) {
        for (int option : Options(s)) Collect(After(s, option), leaves);
        return;
    }
    for (const Draw& d : BlackDraws(s)) Collect(d.next, leaves);
}

std::vector<std::vector<int>> EndStates::LeavesUnder(size_t first, size_t last) const {
    const auto roots = Roots();
    std::vector<std::vector<int>> leaves;
    for (size_t i = first; i < last && i < roots.size(); ++i) Collect(roots[i].second, leaves);
    std::sort(leaves.begin(), leaves.end());
    leaves.erase(std::unique(leaves.begin(), leaves.end()), leaves.end());
    return leaves;
}

EndStates::Played EndStates::PlayOne(const std::vector<int>& leaf, RoundScreen screen) const {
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
    // Put back after the round, so that a game in progress still finds its own score manager
    // whatever the played round left there.
    ScoreManager* const current = ScoreManager::sm;
    const RoundOutcome r = PlayGiven(level_, blackNames, whiteNames, screen);
    ScoreManager::sm = current;
    return {RoundKey(black, white), r.result, r.result == Outcome::None ? r.error : std::string()};
}

size_t EndStates::RepliesTo(size_t choice) const {
    const auto roots = Roots();
    if (choice >= roots.size()) return 0;
    const State& s = roots[choice].second;
    // A white turn with no free spot still counts as one reply, which LeavesUnderReply accepts as
    // reply 0. A choice out of range has none.
    return s.step < order_.size() && WhiteStep(s) ? std::max<size_t>(Options(s).size(), 1) : 1;
}

std::vector<std::vector<int>> EndStates::LeavesUnderReply(size_t choice, size_t reply) const {
    const auto roots = Roots();
    std::vector<std::vector<int>> leaves;
    if (choice >= roots.size()) return leaves;
    const State& s = roots[choice].second;
    if (s.step < order_.size() && WhiteStep(s)) {
        const std::vector<int> options = Options(s);
        if (reply < options.size()) Collect(After(s, options[reply]), leaves);
        else if (options.empty() && reply == 0) Collect(s, leaves);
    } else if (reply == 0) {
        Collect(s, leaves);
    }
    // The same dots drawn from other lists of the computer are one end state.
    std::sort(leaves.begin(), leaves.end());
    leaves.erase(std::unique(leaves.begin(), leaves.end()), leaves.end());
    return leaves;
}

std::vector<std::pair<std::string, Outcome>> EndStates::Play(const std::vector<std::vector<int>>& leaves,
                                                             const std::function<void()>& played) const {
    std::vector<std::pair<std::string, Outcome>> out;
    for (const std::vector<int>& leaf : leaves) {
        Played p = PlayOne(leaf);
        if (p.outcome == Outcome::None && problem_.empty()) problem_ = p.error;
        out.emplace_back(std::move(p.key), p.outcome);
        if (played) played();
    }
    return out;
}

void EndStates::Add(const Played& played) {
    if (played.outcome == Outcome::None && problem_.empty()) problem_ = played.error;
    outcomes_[played.key] = played.outcome;
}

void EndStates::Add(const std::vector<std::pair<std::string, Outcome>>& outcomes) {
    for (const auto& [key, outcome] : outcomes) outcomes_[key] = outcome;
}

// An end state not added yet reads as None, which the callers count as neither a win nor a draw.
Outcome EndStates::Leaf(const State& s) const {
    const auto it = outcomes_.find(RoundKey(s.black, s.white));
    return it == outcomes_.end() ? Outcome::None : it->second;
}

// Averages over white's options evenly and over black's draws by their chance. With three free
// spots of which one wins for certain, the win chance is 1/3. What win and draw leave of 1 is
// losses and rounds without a result.
EndStates::Chances EndStates::Random(const State& s) const {
    Chances c;
    if (s.step == order_.size()) {
        const Outcome o = Leaf(s);
        c.win = o == Outcome::White ? 1.0 : 0.0;
        c.draw = o == Outcome::Draw ? 1.0 : 0.0;
        return c;
    }
    if (WhiteStep(s)) {
        const std::vector<int> options = Options(s);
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
    const size_t choices = Choices();
    // Added up in the order of the choices, since floating-point sums depend on it; parts worked
    // out separately must be added in the same order to give the same figure.
    for (size_t i = 0; i < choices; ++i) {
        const Chances n = RandomUnder(i);
        c.win += n.win;
        c.draw += n.draw;
    }
    return c;
}

EndStates::Chances EndStates::RandomUnder(size_t choice) const {
    const auto roots = Roots();
    if (choice >= roots.size()) return {};
    const auto& [chance, s] = roots[choice];
    const Chances n = Random(s);
    return {chance * n.win, chance * n.draw};
}

EndStates::FixedOrder EndStates::BestFixedOrder() const {
    FixedOrderSearch search(*this);
    while (!search.Step(static_cast<size_t>(-1))) {
    }
    return search.Result();
}

EndStates::FixedOrderSearch::FixedOrderSearch(const EndStates& ends) : ends_(ends) {
    // Below any real chance, so that the first complete list is taken even if it never wins.
    best_.win = -1.0;
    std::vector<Item> open;
    double value = 0.0;
    for (const auto& [chance, s] : ends_.Roots()) Follow(chance, s, value, open);
    Enter(std::move(open), value);
}

// Follows the round from `s` with white keeping to the list: wins go to `value`, white turns
// the list does not settle to `open`.
void EndStates::FixedOrderSearch::Follow(double chance, const State& s, double& value, std::vector<Item>& open) const {
    if (s.step == ends_.order_.size()) {
        if (ends_.Leaf(s) == Outcome::White) value += chance;
        return;
    }
    if (ends_.WhiteStep(s)) {
        const std::vector<int> options = ends_.Options(s);
        // Each white turn reads the list from its start, so an earlier spot is preferred whenever
        // it is free.
        for (int spot : list_) {
            if (std::find(options.begin(), options.end(), spot) != options.end()) {
                Follow(chance, ends_.After(s, spot), value, open);
                return;
            }
        }
        open.push_back({chance, s});
        return;
    }
    for (const Draw& d : ends_.BlackDraws(s)) Follow(chance * d.chance, d.next, value, open);
}

bool EndStates::FixedOrderSearch::Enter(std::vector<Item> open, double value) {
    double rest = 0.0;
    for (const Item& item : open) rest += item.chance;
    // Even if every open turn were won, the list could reach only value + rest. With a best of
    // 0.40, a value of 0.25 and 0.15 open, it is dropped, as it could at most tie; the small term
    // absorbs rounding.
    if (value + rest <= best_.win + 1e-12) return false;
    if (open.empty()) {
        best_.win = value;
        best_.order.clear();
        for (int spot : list_) best_.order.push_back(ends_.level_.spots[static_cast<size_t>(spot)].name);
        return false;
    }
    // Spots some unsettled turn can take, the likeliest first.
    std::map<int, double> reach;
    for (const Item& item : open) {
        for (int spot : ends_.Options(item.state)) reach[spot] += item.chance;
    }
    std::vector<std::pair<double, int>> byChance;
    // Negated so that an ascending sort puts the likeliest first, equal chances going by lower
    // spot number. A spot free in open turns of chance 0.5 and 0.2 counts 0.7.
    for (const auto& [spot, chance] : reach) byChance.emplace_back(-chance, spot);
    std::sort(byChance.begin(), byChance.end());
    Frame frame{std::move(open), value, {}, 0};
    for (const auto& [minus, spot] : byChance) frame.next.push_back(spot);
    stack_.push_back(std::move(frame));
    return true;
}

// A depth-first search over lists, the list one spot longer for each frame below the first.
bool EndStates::FixedOrderSearch::Step(size_t orders) {
    for (size_t n = 0; n < orders && !stack_.empty(); ++n) {
        Frame& frame = stack_.back();
        if (frame.at == frame.next.size()) {
            stack_.pop_back();
            // The bottom frame stands for the empty list and has no spot to take back.
            if (!list_.empty()) list_.pop_back();
            continue;
        }
        const int spot = frame.next[frame.at++];
        list_.push_back(spot);
        std::vector<Item> still;
        double v = frame.value;
        // Only open turns need following: a settled turn already took an earlier spot, and one
        // added at the end cannot change that.
        for (const Item& item : frame.open) {
            const std::vector<int> options = ends_.Options(item.state);
            if (std::find(options.begin(), options.end(), spot) != options.end()) {
                Follow(item.chance, ends_.After(item.state, spot), v, still);
            } else {
                still.push_back(item);
            }
        }
        // A pushed frame keeps the spot until it is popped; otherwise it is taken back here. The
        // push may move the stack's storage, so `frame` must not be used after this call.
        if (!Enter(std::move(still), v)) list_.pop_back();
    }
    return stack_.empty();
}

EndStates::FixedOrder EndStates::FixedOrderSearch::Result() const {
    FixedOrder out = best_;
    // Asked before any list was completed, the search still holds its starting -1.
    if (out.win < 0.0) out.win = 0.0;
    return out;
}

std::vector<EndStates::FirstChoice> EndStates::OneDotChoices() const {
    std::vector<FirstChoice> out;
    if (level_.kind != LevelKind::TurnBased || level_.turns != 1) return out;
    for (const auto& [chance, s] : Roots()) {
        FirstChoice c;
        c.black = level_.spots[static_cast<size_t>(s.black[0])].name;
        c.chance = chance;
        for (int option : Options(s)) {
            const Outcome o = Leaf(After(s, option));
            // An end state not played counts as no safe reply, so the rounds must be added first.
            if (o == Outcome::White || o == Outcome::Draw) c.safeReply = true;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace lt
