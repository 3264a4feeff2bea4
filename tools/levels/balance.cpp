#include "tools/levels/balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "platform/random.h"
#include "levels/round_play.h"
#include "levels/white_search.h"

namespace lt {

using ordered_json = nlohmann::ordered_json;

namespace {

void Count(PlayStats& stats, Outcome result) {
    ++stats.rounds;
    switch (result) {
        case Outcome::White: ++stats.wins; break;
        case Outcome::Draw: ++stats.draws; break;
        case Outcome::Black: ++stats.losses; break;
        case Outcome::None: ++stats.undecided; break;
    }
}

// The random player's own draws, apart from the game's: the same seeds give black the same
// draws whoever plays white.
constexpr uint64_t kRandomWhiteSalt = 0x9e3779b97f4a7c15ull;

std::string DotsText(const std::vector<PlacedDot>& dots) {
    std::string text;
    for (const PlacedDot& d : dots) text += (text.empty() ? "" : ", ") + d.slot + " on " + d.spot;
    return text;
}

double Percent(double rate) { return std::round(rate * 1000.0) / 10.0; }

std::string Format(const char* format, double a, double b = 0.0, double c = 0.0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::string StageOf(const LevelBalance& b) {
    return b.kind == "single-placement" ? "single" : std::to_string(b.dots);
}

}  // namespace

std::optional<double> RoundsToComplete(double win, double draw, double loss, int roundsToWin) {
    const int r = roundsToWin;
    if (win <= 0.0 || r < 1) return std::nullopt;
    // The run's states: white's marks w and black's b, each below r, together at most r.
    std::map<std::pair<int, int>, int> index;
    std::vector<std::pair<int, int>> states;
    for (int w = 0; w < r; ++w) {
        for (int b = 0; b < r && w + b <= r; ++b) {
            index[{w, b}] = static_cast<int>(states.size());
            states.push_back({w, b});
        }
    }
    const int n = static_cast<int>(states.size());
    // E(s) = 1 + win·E(after a win) + loss·E(after a loss) + draw·E(s)
    std::vector<std::vector<double>> m(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n) + 1, 0.0));
    for (int i = 0; i < n; ++i) {
        const auto [w, b] = states[static_cast<size_t>(i)];
        auto& row = m[static_cast<size_t>(i)];
        row[static_cast<size_t>(i)] += 1.0 - draw;
        row[static_cast<size_t>(n)] = 1.0;
        const bool full = w + b == r;
        if (w + 1 < r) {
            const int nb = full && b >= 1 ? b - 1 : b;
            row[static_cast<size_t>(index[{w + 1, nb}])] -= win;
        }
        if (b + 1 >= r) {
            row[static_cast<size_t>(index[{0, 0}])] -= loss;
        } else {
            const int nw = full && w >= 1 ? w - 1 : w;
            row[static_cast<size_t>(index[{nw, b + 1}])] -= loss;
        }
    }
    // Gaussian elimination with partial pivoting on a handful of states.
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int i = c + 1; i < n; ++i) {
            if (std::fabs(m[static_cast<size_t>(i)][static_cast<size_t>(c)]) >
                std::fabs(m[static_cast<size_t>(pivot)][static_cast<size_t>(c)])) {
                pivot = i;
            }
        }
        if (std::fabs(m[static_cast<size_t>(pivot)][static_cast<size_t>(c)]) < 1e-12) return std::nullopt;
        std::swap(m[static_cast<size_t>(c)], m[static_cast<size_t>(pivot)]);
        for (int i = 0; i < n; ++i) {
            if (i == c) continue;
            const double f = m[static_cast<size_t>(i)][static_cast<size_t>(c)] / m[static_cast<size_t>(c)][static_cast<size_t>(c)];
            for (int k = c; k <= n; ++k) m[static_cast<size_t>(i)][static_cast<size_t>(k)] -= f * m[static_cast<size_t>(c)][static_cast<size_t>(k)];
        }
    }
    const int start = index[{0, 0}];
    const double e = m[static_cast<size_t>(start)][static_cast<size_t>(n)] / m[static_cast<size_t>(start)][static_cast<size_t>(start)];
    if (!std::isfinite(e) || e < 0.0) return std::nullopt;
    return e;
}

LevelBalance BalanceLevel(const LevelData& level, int seeds, const std::function<void()>& played) {
    LevelBalance b;
    b.file = level.file;
    b.key = level.key;
    b.title = level.title;
    const bool turnBased = level.kind == LevelKind::TurnBased;
    b.kind = turnBased ? "turn-based" : "single-placement";
    b.dots = turnBased ? level.turns : 2;
    b.roundsToWin = turnBased ? level.turns : 3;

    WhiteSearch search(level);
    b.strongExpected = search.ExpectedValue();
    const std::set<std::string> reachable = search.BlackReachable();
    const std::set<std::string> usable = search.WhiteUsable();
    for (const LevelSpot& s : level.spots) {
        const bool black = reachable.count(s.name) > 0;
        const bool white = usable.count(s.name) > 0;
        if (white && !black) b.whiteOnly.push_back(s.name);
        if (black && !white) b.blackOnly.push_back(s.name);
    }

    const WhiteChooser strong = [&](const WhiteTurn& turn) { return search.Choose(turn); };
    for (int seed = 1; seed <= seeds; ++seed) {
        const RoundOutcome r = PlayRound(level, static_cast<uint64_t>(seed), strong);
        Count(b.strong, r.result);
        if (r.result == Outcome::None && b.problem.empty()) b.problem = "seed " + std::to_string(seed) + ", strong white: " + r.error;
        if (const Outcome* known = search.Known(r.dots); known != nullptr && *known != r.result) {
            if (b.disagreements++ == 0) {
                b.firstDisagreement = "seed " + std::to_string(seed) + ": played " + OutcomeName(r.result) + ", the search had " +
                                      OutcomeName(*known) + " (" + DotsText(r.dots) + ")";
            }
        }
        if (played) played();
    }
    for (int seed = 1; seed <= seeds; ++seed) {
        Random choices(static_cast<uint64_t>(seed) ^ kRandomWhiteSalt);
        const WhiteChooser random = [&](const WhiteTurn& turn) {
            return turn.open[static_cast<size_t>(choices.Range(0, static_cast<int>(turn.open.size())))];
        };
        const RoundOutcome r = PlayRound(level, static_cast<uint64_t>(seed), random);
        Count(b.random, r.result);
        if (r.result == Outcome::None && b.problem.empty()) b.problem = "seed " + std::to_string(seed) + ", random white: " + r.error;
        if (played) played();
    }
    b.searchRounds = search.RoundsPlayed();
    if (b.problem.empty() && !search.Problem().empty()) b.problem = "a round the strong white tried: " + search.Problem();
    b.strongRounds = RoundsToComplete(b.strong.WinRate(), b.strong.DrawRate(), b.strong.LossRate(), b.roundsToWin);
    b.randomRounds = RoundsToComplete(b.random.WinRate(), b.random.DrawRate(), b.random.LossRate(), b.roundsToWin);
    return b;
}

namespace {

ordered_json StatsJson(const PlayStats& s, const std::optional<double>& rounds) {
    ordered_json j;
    j["rounds"] = s.rounds;
    j["win"] = Percent(s.WinRate());
    j["draw"] = Percent(s.DrawRate());
    j["loss"] = Percent(s.LossRate());
    if (s.undecided > 0) j["undecided"] = s.undecided;
    j["roundsToComplete"] = rounds ? ordered_json(std::round(*rounds * 10.0) / 10.0) : ordered_json(nullptr);
    return j;
}

}  // namespace

ordered_json BalanceJson(const LevelBalance& b) {
    ordered_json j;
    j["file"] = b.file;
    j["key"] = b.key;
    j["title"] = b.title;
    j["kind"] = b.kind;
    j["dots"] = b.dots;
    j["strong"] = StatsJson(b.strong, b.strongRounds);
    j["random"] = StatsJson(b.random, b.randomRounds);
    j["strongExpected"] = std::round(b.strongExpected * 1000.0) / 1000.0;
    j["whiteOnlySpots"] = b.whiteOnly;
    j["blackOnlySpots"] = b.blackOnly;
    j["searchRounds"] = b.searchRounds;
    j["disagreements"] = b.disagreements;
    if (!b.firstDisagreement.empty()) j["firstDisagreement"] = b.firstDisagreement;
    if (!b.problem.empty()) j["problem"] = b.problem;
    return j;
}

BalanceSummary Summarise(const std::vector<LevelBalance>& levels, const std::vector<MenuPlace>& places) {
    BalanceSummary s;
    ordered_json packs = ordered_json::array();
    ordered_json failures = ordered_json::array();
    auto fail = [&](const std::string& text) {
        failures.push_back(text);
        s.targetsMet = false;
    };

    // Each level on its own.
    for (const LevelBalance& b : levels) {
        const double strong = b.strong.WinRate(), draws = b.strong.DrawRate(), random = b.random.WinRate();
        if (strong < 0.55) fail(b.key + ": the strong white wins " + Format("%.1f", Percent(strong)) + " %, under 55 %");
        if (draws >= 0.20) fail(b.key + ": the strong white draws " + Format("%.1f", Percent(draws)) + " %, not under 20 %");
        if (random > strong - 0.20 + 1e-9) {
            fail(b.key + ": random play wins " + Format("%.1f", Percent(random)) + " %, not 20 points under strong play");
        }
        if (b.strong.undecided + b.random.undecided > 0 || !b.problem.empty()) fail(b.key + ": " + b.problem);
    }

    // By pack, in menu order.
    int packCount = 0;
    for (const MenuPlace& p : places) packCount = std::max(packCount, p.pack + 1);
    std::vector<double> packMeans;
    for (int pack = 0; pack < packCount; ++pack) {
        std::vector<std::pair<int, const LevelBalance*>> inPack;
        for (size_t i = 0; i < levels.size() && i < places.size(); ++i) {
            if (places[i].pack == pack) inPack.push_back({places[i].index, &levels[i]});
        }
        if (inPack.empty()) continue;
        std::sort(inPack.begin(), inPack.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<double> strong, draws, random;
        for (const auto& [index, b] : inPack) {
            strong.push_back(Percent(b->strong.WinRate()));
            draws.push_back(Percent(b->strong.DrawRate()));
            random.push_back(Percent(b->random.WinRate()));
        }
        double mean = 0.0;
        for (double r : random) mean += r;
        mean /= static_cast<double>(random.size());
        packMeans.push_back(mean);
        auto triple = [](const std::vector<double>& v) {
            return ordered_json{{"min", *std::min_element(v.begin(), v.end())},
                                {"median", Median(v)},
                                {"max", *std::max_element(v.begin(), v.end())}};
        };
        ordered_json pj;
        pj["pack"] = pack + 1;
        pj["levels"] = inPack.size();
        pj["strongWin"] = triple(strong);
        pj["strongDraw"] = triple(draws);
        pj["randomWin"] = triple(random);
        pj["randomWinMean"] = std::round(mean * 10.0) / 10.0;
        packs.push_back(pj);
        auto spread = [](const std::vector<double>& v) {
            return Format("%.1f / %.1f / %.1f", *std::min_element(v.begin(), v.end()), Median(v),
                          *std::max_element(v.begin(), v.end()));
        };
        s.lines.push_back("pack " + std::to_string(pack + 1) + " (" + std::to_string(inPack.size()) + " levels): strong win " +
                          spread(strong) + " %, draws " + spread(draws) + " %, random win " + spread(random) +
                          " % (min / median / max), random mean " + Format("%.1f", mean) + " %");

        // Within a stage the random player's chances never jump up from one level to the next.
        for (size_t i = 1; i < inPack.size(); ++i) {
            const LevelBalance& before = *inPack[i - 1].second;
            const LevelBalance& now = *inPack[i].second;
            if (StageOf(before) != StageOf(now)) continue;
            const double rise = now.random.WinRate() - before.random.WinRate();
            if (rise > 0.10 + 1e-9) {
                fail(now.key + ": random play wins " + Format("%.1f", Percent(rise)) + " points more than on " + before.key +
                     " before it in the same stage");
            }
        }
    }
    for (size_t p = 1; p < packMeans.size(); ++p) {
        if (packMeans[p] >= packMeans[p - 1]) {
            fail("pack " + std::to_string(p + 1) + ": random play's mean win rate " + Format("%.1f", packMeans[p]) +
                 " % does not fall from pack " + std::to_string(p) + "'s " + Format("%.1f", packMeans[p - 1]) + " %");
        }
    }
    ordered_json flagged = ordered_json::array();
    for (const LevelBalance& b : levels) {
        if (!b.whiteOnly.empty() || !b.blackOnly.empty()) flagged.push_back(b.key);
    }
    s.json["packs"] = packs;
    s.json["oneSidedSpots"] = flagged;
    s.json["targetsMet"] = s.targetsMet;
    s.json["failures"] = failures;
    for (const auto& f : failures) s.lines.push_back("target missed: " + f.get<std::string>());
    if (!flagged.empty()) {
        std::string line = "spots only one side can use, on:";
        for (const auto& k : flagged) line += " " + k.get<std::string>();
        s.lines.push_back(line);
    }
    return s;
}

}  // namespace lt
