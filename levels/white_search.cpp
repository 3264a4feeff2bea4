#include "levels/white_search.h"

#include <algorithm>
#include <limits>

#include "levels/black_draws.h"
#include "scoring/score_manager.h"

namespace lt {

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

WhiteSearch::WhiteSearch(const LevelData& level, const StrongTable* table)
    : level_(level), table_(table), order_(PlacementOrder(level)) {
    if (level.kind == LevelKind::TurnBased) {
        startList_ = StartList(level);
        black2Start_ = BlackMarkerStart(level).black2;
    }
}

int WhiteSearch::SpotIndex(const std::string& name) const {
    for (size_t i = 0; i < level_.spots.size(); ++i) {
        if (level_.spots[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// A round is known by which slot took which spot (RoundKey). The same spots taken by other
// slots of a side can play otherwise: heads of lower slots touch first, and that decides a
// junction both sides reach in the same step.
std::string WhiteSearch::StateKey(const State& s) const {
    std::string key = std::to_string(s.step) + ":" + RoundKey(s.black, s.white) + "|";
    for (int i : s.list) key += std::to_string(i) + ",";
    return key;
}

// Spots that were white's best answer at this step elsewhere in the search come first: a good
// answer found early lets the others be given up sooner.
std::vector<int> WhiteSearch::OrderedOptions(const State& s) {
    std::vector<int> options = Options(s);
    const std::map<int, int>& counts = history_[s.step];
    std::stable_sort(options.begin(), options.end(), [&](int a, int b) {
        const auto ia = counts.find(a), ib = counts.find(b);
        return (ia == counts.end() ? 0 : ia->second) > (ib == counts.end() ? 0 : ib->second);
    });
    return options;
}

WhiteSearch::State WhiteSearch::After(const State& s, int spot, const std::vector<int>* list) const {
    State next = s;
    (IsWhite(order_[s.step]) ? next.white : next.black).push_back(spot);
    if (list != nullptr) next.list = *list;
    ++next.step;
    return next;
}

WhiteSearch::Worth WhiteSearch::Leaf(const State& s) {
    const std::string key = RoundKey(s.black, s.white);
    auto it = leaves_.find(key);
    if (it == leaves_.end()) {
        std::vector<std::string> black, white;
        for (int i : s.black) black.push_back(level_.spots[static_cast<size_t>(i)].name);
        for (int i : s.white) white.push_back(level_.spots[static_cast<size_t>(i)].name);
        // A round played to think has a score manager of its own; a round waiting for this
        // answer keeps its own as the current one.
        ScoreManager* const current = ScoreManager::sm;
        const RoundOutcome r = PlayGiven(level_, black, white);
        ScoreManager::sm = current;
        ++roundsPlayed_;
        if (r.result == Outcome::None && problem_.empty()) problem_ = r.error;
        it = leaves_.emplace(key, r.result).first;
    }
    return {ResultValue(it->second), it->second == Outcome::White ? 1.0 : 0.0};
}

std::vector<BlackDraw> WhiteSearch::Draws(const State& s) const {
    return DrawsAt(level_, order_[s.step], s.list, s.black, s.white, black2Start_);
}

// The expected value of a state, exact when it beats `alpha`; otherwise an upper bound that
// does not (the caller has something at least as good already). The chance of a win is that
// of the exact value's play.
WhiteSearch::Worth WhiteSearch::Eval(const State& s, double alpha) {
    if (s.step == order_.size()) return Leaf(s);
    const std::string key = StateKey(s);
    if (const auto it = memo_.find(key); it != memo_.end()) {
        if (it->second.exact || it->second.value <= alpha) return {it->second.value, it->second.win};
    }
    const bool whiteSlot = IsWhite(order_[s.step]);
    Worth worth;
    bool exact = true;
    if (table_ != nullptr && whiteSlot) {
        // A board worked out ahead: its worth for a white that sees only the board.
        const auto it = table_->answers.find(BoardKey(TurnOf(s)));
        if (it != table_->answers.end()) return {it->second.value, it->second.win};
    }
    if (whiteSlot) {
        Worth best{-1.0, 0.0};
        int bestOption = -1;
        for (int option : OrderedOptions(s)) {
            const Worth w = Eval(After(s, option, nullptr), std::max(alpha, best.value));
            if (w.value > best.value + kSame) {
                best = w;
                bestOption = option;
            }
            if (best.value >= kBest - kSame) break;
        }
        if (bestOption >= 0) ++history_[s.step][bestOption];
        worth = best;
        exact = best.value > alpha;
    } else {
        double total = 0.0;
        double win = 0.0;
        double rest = 1.0;
        for (const BlackDraw& d : Draws(s)) {
            // What this draw must be worth for the whole to still beat alpha.
            const double need = (alpha - total - (rest - d.chance) * kBest) / d.chance;
            if (need >= kBest - kSame) {
                // Not even a sure win here would do. The bound is alpha itself: the sum that
                // shows it may come out a hair above alpha in floating point.
                worth.value = alpha;
                exact = false;
                break;
            }
            const Worth w = Eval(After(s, d.spot, &d.list), need);
            total += d.chance * w.value;
            win += d.chance * w.win;
            rest -= d.chance;
            if (w.value <= need) {
                worth.value = std::min(alpha, total + std::max(rest, 0.0) * kBest);
                exact = false;
                break;
            }
        }
        if (exact) worth = {total, win};
    }
    if (!exact) worth.win = 0.0;
    memo_[key] = {worth.value, worth.win, exact};
    return worth;
}

// The computer's list is not on the board: it is what the computer's rules leave of it after
// the draws that put black's dots where they are. Every way of drawing those dots is weighed
// by its chance; boards that leave the same list are one.
std::vector<std::pair<double, WhiteSearch::State>> WhiteSearch::Beliefs(const WhiteTurn& turn) {
    std::vector<int> black, white;
    for (const std::string& n : turn.black) black.push_back(SpotIndex(n));
    for (const std::string& n : turn.white) white.push_back(SpotIndex(n));
    std::vector<std::pair<double, State>> out;
    if (level_.kind != LevelKind::TurnBased) {
        // Black's three dots are all shown before white's first tap.
        State s;
        s.black = black;
        s.white = white;
        s.step = white.size();
        out.emplace_back(1.0, s);
        return out;
    }
    State start;
    start.list = startList_;
    out.emplace_back(1.0, start);
    const size_t steps = std::min(order_.size(), black.size() + white.size());
    for (size_t step = 0; step < steps && !out.empty(); ++step) {
        const bool blackSlot = !IsWhite(order_[step]);
        std::vector<std::pair<double, State>> next;
        for (const auto& [chance, s] : out) {
            const size_t placed = blackSlot ? s.black.size() : s.white.size();
            const std::vector<int>& seen = blackSlot ? black : white;
            if (placed >= seen.size()) continue;
            const int spot = seen[placed];
            if (!blackSlot) {
                next.emplace_back(chance, After(s, spot, nullptr));
                continue;
            }
            for (const BlackDraw& d : Draws(s)) {
                if (d.spot != spot) continue;
                const State after = After(s, d.spot, &d.list);
                const auto same = std::find_if(next.begin(), next.end(), [&](const auto& b) { return b.second.list == after.list; });
                if (same != next.end()) {
                    same->first += chance * d.chance;
                } else {
                    next.emplace_back(chance * d.chance, after);
                }
            }
        }
        out = std::move(next);
    }
    double total = 0.0;
    for (const auto& b : out) total += b.first;
    if (total > 0.0) {
        for (auto& b : out) b.first /= total;
    }
    return out;
}

// White's spot on every board it may be facing, as a draw of the board: exact when it beats
// alpha, as Eval is.
WhiteSearch::Worth WhiteSearch::Mixed(const std::vector<std::pair<double, State>>& beliefs, int spot, double alpha) {
    if (beliefs.size() == 1) return Eval(After(beliefs.front().second, spot, nullptr), alpha);
    Worth worth;
    double rest = 1.0;
    for (const auto& [chance, s] : beliefs) {
        const double need = (alpha - worth.value - (rest - chance) * kBest) / chance;
        if (need >= kBest - kSame) return {alpha, 0.0};
        const Worth w = Eval(After(s, spot, nullptr), need);
        worth.value += chance * w.value;
        worth.win += chance * w.win;
        rest -= chance;
        if (w.value <= need) return {std::min(alpha, worth.value + std::max(rest, 0.0) * kBest), 0.0};
    }
    return worth;
}

WhiteAdvice WhiteSearch::Advise(const WhiteTurn& turn) {
    WhiteAdvice advice;
    if (table_ != nullptr) {
        const auto it = table_->answers.find(BoardKey(turn));
        if (it != table_->answers.end() && std::find(turn.open.begin(), turn.open.end(), it->second.spot) != turn.open.end()) {
            return {it->second.spot, it->second.value, it->second.win};
        }
    }
    const std::vector<std::pair<double, State>> beliefs = Beliefs(turn);
    if (beliefs.empty() || beliefs.front().second.step >= order_.size()) {
        if (!turn.open.empty()) advice.spot = turn.open.front();
        return advice;
    }
    double best = -1.0;
    for (const std::string& name : turn.open) {
        const int spot = SpotIndex(name);
        if (spot < 0) continue;
        const Worth w = Mixed(beliefs, spot, best);
        if (w.value > best + kSame || advice.spot.empty()) {
            best = std::max(best, w.value);
            advice = {name, w.value, w.win};
        }
        if (best >= kBest - kSame) break;
    }
    return advice;
}

WhiteAdvice WhiteSearch::Weigh(const WhiteTurn& turn, const std::string& name) {
    WhiteAdvice advice;
    advice.spot = name;
    const std::vector<std::pair<double, State>> beliefs = Beliefs(turn);
    const int spot = SpotIndex(name);
    if (beliefs.empty() || spot < 0 || beliefs.front().second.step >= order_.size()) return advice;
    const Worth w = Mixed(beliefs, spot, -1.0);
    advice.value = w.value;
    advice.win = w.win;
    return advice;
}

double WhiteSearch::ExpectedValue() {
    if (level_.kind == LevelKind::TurnBased) {
        State s;
        s.list = startList_;
        return Eval(s, -1.0).value;
    }
    double total = 0.0;
    for (const SingleDraw& d : SinglePlacementDraws(level_)) {
        State s;
        s.black = {d.spots[0], d.spots[1], d.spots[2]};
        total += d.chance * Eval(s, -1.0).value;
    }
    return total;
}

void WhiteSearch::CollectBlack(const State& s, std::set<std::string>& visited, std::set<int>& reached) {
    if (s.step == order_.size() || !visited.insert(StateKey(s)).second) return;
    if (IsWhite(order_[s.step])) {
        for (int option : Options(s)) CollectBlack(After(s, option, nullptr), visited, reached);
        return;
    }
    const std::vector<BlackDraw> draws = Draws(s);
    for (const BlackDraw& d : draws) {
        reached.insert(d.spot);
        CollectBlack(After(s, d.spot, &d.list), visited, reached);
    }
}

WhiteTurn WhiteSearch::TurnOf(const State& s) const {
    WhiteTurn turn;
    for (int i : s.black) turn.black.push_back(level_.spots[static_cast<size_t>(i)].name);
    for (int i : s.white) turn.white.push_back(level_.spots[static_cast<size_t>(i)].name);
    for (int i : Options(s)) turn.open.push_back(level_.spots[static_cast<size_t>(i)].name);
    return turn;
}

void WhiteSearch::CollectTurns(const State& s, std::set<std::string>& visited, std::map<std::string, WhiteTurn>& turns) {
    if (s.step + 1 >= order_.size() || !visited.insert(StateKey(s)).second) return;
    if (IsWhite(order_[s.step])) {
        const WhiteTurn turn = TurnOf(s);
        turns.emplace(BoardKey(turn), turn);
        for (int option : Options(s)) CollectTurns(After(s, option, nullptr), visited, turns);
        return;
    }
    for (const BlackDraw& d : Draws(s)) CollectTurns(After(s, d.spot, &d.list), visited, turns);
}

std::vector<WhiteTurn> WhiteSearch::TurnsBeforeTheLast() {
    std::set<std::string> visited;
    std::map<std::string, WhiteTurn> turns;
    if (level_.kind == LevelKind::TurnBased) {
        State s;
        s.list = startList_;
        CollectTurns(s, visited, turns);
    } else {
        for (const SingleDraw& d : SinglePlacementDraws(level_)) {
            State s;
            s.black = {d.spots[0], d.spots[1], d.spots[2]};
            CollectTurns(s, visited, turns);
        }
    }
    std::vector<WhiteTurn> out;
    for (auto& [key, turn] : turns) out.push_back(std::move(turn));
    return out;
}

std::vector<std::string> WhiteSearch::Open(const WhiteTurn& turn) const {
    State s;
    for (const std::string& n : turn.black) s.black.push_back(SpotIndex(n));
    for (const std::string& n : turn.white) s.white.push_back(SpotIndex(n));
    std::vector<std::string> out;
    for (int i : Options(s)) out.push_back(level_.spots[static_cast<size_t>(i)].name);
    return out;
}

std::vector<WhiteTurn> WhiteSearch::NextTurns(const WhiteTurn& turn, const std::string& name) {
    std::map<std::string, WhiteTurn> boards;
    const int spot = SpotIndex(name);
    if (spot < 0) return {};
    for (const auto& [chance, s] : Beliefs(turn)) {
        if (s.step >= order_.size()) continue;
        // White's spot, then black's draws up to white's next slot.
        std::vector<State> states{After(s, spot, nullptr)};
        while (!states.empty() && states.front().step < order_.size()) {
            if (IsWhite(order_[states.front().step])) break;
            std::vector<State> next;
            for (const State& st : states) {
                for (const BlackDraw& d : Draws(st)) next.push_back(After(st, d.spot, &d.list));
            }
            states = std::move(next);
        }
        for (const State& st : states) {
            if (st.step >= order_.size()) continue;
            const WhiteTurn t = TurnOf(st);
            boards.emplace(BoardKey(t), t);
        }
    }
    std::vector<WhiteTurn> out;
    for (auto& [key, t] : boards) out.push_back(std::move(t));
    return out;
}

bool WhiteSearch::LastTurn(const WhiteTurn& turn) const {
    const size_t whiteSlots = static_cast<size_t>(std::count_if(order_.begin(), order_.end(), IsWhite));
    return turn.white.size() + 1 >= whiteSlots;
}

std::set<std::string> WhiteSearch::BlackReachable() {
    std::set<int> reached;
    if (level_.kind == LevelKind::TurnBased) {
        std::set<std::string> visited;
        State s;
        s.list = startList_;
        CollectBlack(s, visited, reached);
    } else {
        for (const SingleDraw& d : SinglePlacementDraws(level_)) reached.insert(d.spots, d.spots + 3);
    }
    std::set<std::string> names;
    for (int i : reached) names.insert(level_.spots[static_cast<size_t>(i)].name);
    return names;
}

std::set<std::string> WhiteSearch::WhiteUsable() const {
    std::set<std::string> names;
    for (int i : Options(State{})) names.insert(level_.spots[static_cast<size_t>(i)].name);
    return names;
}

const Outcome* WhiteSearch::Known(const std::vector<PlacedDot>& dots) const {
    std::vector<int> black, white;
    for (const PlacedDot& d : dots) (d.slot.rfind("Black", 0) == 0 ? black : white).push_back(SpotIndex(d.spot));
    const auto it = leaves_.find(RoundKey(black, white));
    return it == leaves_.end() ? nullptr : &it->second;
}

void WhiteSearch::Know(const std::map<std::string, Outcome>& rounds) {
    for (const auto& [key, outcome] : rounds) leaves_.emplace(key, outcome);
}

}  // namespace lt
