#include "tools/levels/balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "platform/random.h"
#include "levels/round_play.h"
#include "levels/strong_table.h"
#include "levels/white_search.h"
#include "tools/levels/board_figures.h"
#include "tools/levels/exact_play.h"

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

int LevelBalance::RepliesOffTheCommonest() const {
    std::map<std::string, int> count;
    for (const std::string& r : strongReplies) ++count[r];
    int most = 0;
    for (const auto& [reply, n] : count) most = std::max(most, n);
    return static_cast<int>(strongReplies.size()) - most;
}

const char* StrongPlayerVersion() {
#ifdef LOOPTRAIL_STRONG_PLAYER_VERSION
    return LOOPTRAIL_STRONG_PLAYER_VERSION;
#else
    return "unknown";
#endif
}

void BoardFigures(const LevelData& level, LevelBalance& b) {
    b.file = level.file;
    b.key = level.key;
    b.title = level.title;
    b.fingerprint = LevelFingerprint(level.file);
    const bool turnBased = level.kind == LevelKind::TurnBased;
    b.kind = turnBased ? "turn-based" : "single-placement";
    b.dots = turnBased ? level.turns : 2;
    b.roundsToWin = turnBased ? level.turns : 3;
    const SpotGap gap = ClosestSpots(level);
    b.spotGap = gap.pixels;
    b.closestSpots = gap.first.empty() ? "" : gap.first + " and " + gap.second;
    b.cameraSize = level.cameraSize;
    b.circle = OuterIsCircle(level);
    b.mechanics = Mechanics(level);
    switch (level.tutorial) {
        case LevelTutorial::FirstLevel: b.tutorial = "first-level"; break;
        case LevelTutorial::Stage2: b.tutorial = "stage-2"; break;
        case LevelTutorial::Stage3: b.tutorial = "stage-3"; break;
        case LevelTutorial::None: break;
    }
    WhiteSearch search(level);
    const std::set<std::string> reachable = search.BlackReachable();
    const std::set<std::string> usable = search.WhiteUsable();
    for (const LevelSpot& s : level.spots) {
        const bool black = reachable.count(s.name) > 0;
        const bool white = usable.count(s.name) > 0;
        if (white && !black) b.whiteOnly.push_back(s.name);
        if (black && !white) b.blackOnly.push_back(s.name);
    }
}

StrongRun PlayStrong(const LevelData& level, int first, int last, const std::function<void()>& played) {
    StrongRun run;
    // The table worked out ahead answers every board but the last turn's when it belongs to
    // this very file; the search answers the rest (and everything without a table).
    const StrongTableLoad table = LoadStrongTable(level);
    WhiteSearch search(level, table.table ? &*table.table : nullptr);
    const WhiteChooser strong = [&](const WhiteTurn& turn) { return search.Choose(turn); };
    for (int seed = first; seed <= last; ++seed) {
        const RoundOutcome r = PlayRound(level, static_cast<uint64_t>(seed), strong);
        Count(run.stats, r.result);
        if (r.result == Outcome::None && run.problem.empty()) run.problem = "seed " + std::to_string(seed) + ", strong white: " + r.error;
        if (const Outcome* known = search.Known(r.dots); known != nullptr && *known != r.result) {
            if (run.disagreements++ == 0) {
                run.firstDisagreement = "seed " + std::to_string(seed) + ": played " + OutcomeName(r.result) + ", the search had " +
                                        OutcomeName(*known) + " (" + DotsText(r.dots) + ")";
            }
        }
        if (played) played();
    }
    run.searchRounds = search.RoundsPlayed();
    if (run.problem.empty() && !search.Problem().empty()) run.problem = "a round the strong white tried: " + search.Problem();
    return run;
}

void AddStrong(LevelBalance& b, const StrongRun& run) {
    b.strong.rounds += run.stats.rounds;
    b.strong.wins += run.stats.wins;
    b.strong.draws += run.stats.draws;
    b.strong.losses += run.stats.losses;
    b.strong.undecided += run.stats.undecided;
    if (b.disagreements == 0 && run.disagreements > 0) b.firstDisagreement = run.firstDisagreement;
    b.disagreements += run.disagreements;
    b.searchRounds += run.searchRounds;
    if (b.problem.empty()) b.problem = run.problem;
}

void ExactFigures(const LevelData& level, const EndStates& ends, LevelBalance& b) {
    b.endStates = static_cast<int64_t>(ends.Known());
    const EndStates::Chances random = ends.RandomWhite();
    b.randomWin = random.win;
    b.randomDraw = random.draw;
    const EndStates::FixedOrder fixed = ends.BestFixedOrder();
    b.fixedWin = fixed.win;
    b.fixedOrder = fixed.order;
    const std::vector<EndStates::FirstChoice> choices = ends.OneDotChoices();
    if (!choices.empty()) {
        const StrongTableLoad table = LoadStrongTable(level);
        WhiteSearch search(level, table.table ? &*table.table : nullptr);
        for (const EndStates::FirstChoice& c : choices) {
            b.blackChoices.push_back(c.black);
            if (!c.safeReply) b.hopeless.push_back(c.black);
            WhiteTurn turn;
            turn.black = {c.black};
            for (const LevelSpot& s : level.spots) {
                if (s.tag != "NonPlable" && s.name != c.black) turn.open.push_back(s.name);
            }
            b.strongReplies.push_back(search.Choose(turn));
        }
    }
    if (b.problem.empty() && !ends.Problem().empty()) b.problem = "an end state: " + ends.Problem();
}

void Finish(LevelBalance& b) {
    b.strongRounds = RoundsToComplete(b.strong.WinRate(), b.strong.DrawRate(), b.strong.LossRate(), b.roundsToWin);
    b.randomRounds = RoundsToComplete(b.randomWin, b.randomDraw, std::max(0.0, 1.0 - b.randomWin - b.randomDraw), b.roundsToWin);
}

LevelBalance BalanceLevel(const LevelData& level, int seeds, const std::function<void()>& played) {
    LevelBalance b;
    BoardFigures(level, b);
    EndStates ends(level);
    ends.Add(ends.Play(ends.LeavesUnder(0, ends.Choices()), played));
    AddStrong(b, PlayStrong(level, 1, seeds, played));
    ExactFigures(level, ends, b);
    b.strongExpected = WhiteSearch(level).ExpectedValue();
    Finish(b);
    return b;
}

namespace {

ordered_json Rounds(const std::optional<double>& rounds) {
    return rounds ? ordered_json(std::round(*rounds * 10.0) / 10.0) : ordered_json(nullptr);
}

double Exact(double rate) { return std::round(rate * 1e6) / 1e6; }

}  // namespace

ordered_json BalanceJson(const LevelBalance& b) {
    ordered_json j;
    j["file"] = b.file;
    j["key"] = b.key;
    j["title"] = b.title;
    j["kind"] = b.kind;
    j["dots"] = b.dots;
    j["fingerprint"] = b.fingerprint;
    ordered_json strong;
    strong["rounds"] = b.strong.rounds;
    strong["wins"] = b.strong.wins;
    strong["draws"] = b.strong.draws;
    strong["losses"] = b.strong.losses;
    strong["undecided"] = b.strong.undecided;
    strong["win"] = Percent(b.strong.WinRate());
    strong["draw"] = Percent(b.strong.DrawRate());
    strong["roundsToComplete"] = Rounds(b.strongRounds);
    if (b.strongExpected > 0.0) strong["expected"] = Exact(b.strongExpected);
    strong["disagreements"] = b.disagreements;
    if (!b.firstDisagreement.empty()) strong["firstDisagreement"] = b.firstDisagreement;
    strong["searchRounds"] = b.searchRounds;
    j["strong"] = strong;
    j["random"] = {{"win", Exact(b.randomWin)}, {"draw", Exact(b.randomDraw)}, {"roundsToComplete", Rounds(b.randomRounds)}};
    j["fixedOrder"] = {{"win", Exact(b.fixedWin)}, {"order", b.fixedOrder}};
    if (!b.blackChoices.empty()) {
        j["oneDot"] = {{"blackChoices", b.blackChoices}, {"hopeless", b.hopeless}, {"strongReplies", b.strongReplies}};
    }
    j["board"] = {{"spotGap", std::round(b.spotGap * 10.0) / 10.0},
                  {"closestSpots", b.closestSpots},
                  {"cameraSize", std::round(b.cameraSize * 1000.0) / 1000.0},
                  {"circle", b.circle},
                  {"mechanics", b.mechanics},
                  {"tutorial", b.tutorial},
                  {"nearest", std::round(b.nearest * 1000.0) / 1000.0},
                  {"nearestKey", b.nearestKey}};
    j["whiteOnlySpots"] = b.whiteOnly;
    j["blackOnlySpots"] = b.blackOnly;
    j["endStates"] = b.endStates;
    if (!b.problem.empty()) j["problem"] = b.problem;
    return j;
}

std::optional<LevelBalance> BalanceFromJson(const ordered_json& j, std::string& error) {
    try {
        LevelBalance b;
        b.file = j.at("file").get<std::string>();
        b.key = j.at("key").get<std::string>();
        b.title = j.at("title").get<std::string>();
        b.kind = j.at("kind").get<std::string>();
        b.dots = j.at("dots").get<int>();
        b.roundsToWin = b.kind == "single-placement" ? 3 : b.dots;
        b.fingerprint = j.at("fingerprint").get<std::string>();
        const ordered_json& strong = j.at("strong");
        b.strong.rounds = strong.at("rounds").get<int>();
        b.strong.wins = strong.at("wins").get<int>();
        b.strong.draws = strong.at("draws").get<int>();
        b.strong.losses = strong.at("losses").get<int>();
        b.strong.undecided = strong.at("undecided").get<int>();
        b.strongExpected = strong.value("expected", 0.0);
        b.disagreements = strong.at("disagreements").get<int>();
        b.searchRounds = strong.at("searchRounds").get<int64_t>();
        b.randomWin = j.at("random").at("win").get<double>();
        b.randomDraw = j.at("random").at("draw").get<double>();
        b.fixedWin = j.at("fixedOrder").at("win").get<double>();
        b.fixedOrder = j.at("fixedOrder").at("order").get<std::vector<std::string>>();
        if (const auto one = j.find("oneDot"); one != j.end()) {
            b.blackChoices = one->at("blackChoices").get<std::vector<std::string>>();
            b.hopeless = one->at("hopeless").get<std::vector<std::string>>();
            b.strongReplies = one->at("strongReplies").get<std::vector<std::string>>();
        }
        const ordered_json& board = j.at("board");
        b.spotGap = board.at("spotGap").get<double>();
        b.closestSpots = board.at("closestSpots").get<std::string>();
        b.cameraSize = board.at("cameraSize").get<double>();
        b.circle = board.at("circle").get<bool>();
        b.mechanics = board.at("mechanics").get<std::vector<std::string>>();
        b.tutorial = board.at("tutorial").get<std::string>();
        b.nearest = board.at("nearest").get<double>();
        b.nearestKey = board.at("nearestKey").get<std::string>();
        b.whiteOnly = j.at("whiteOnlySpots").get<std::vector<std::string>>();
        b.blackOnly = j.at("blackOnlySpots").get<std::vector<std::string>>();
        b.endStates = j.at("endStates").get<int64_t>();
        if (const auto p = j.find("problem"); p != j.end()) b.problem = p->get<std::string>();
        Finish(b);
        return b;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

BalanceSummary Summarise(const std::vector<LevelBalance>& levels, const std::vector<MenuPlace>& places) {
    BalanceSummary s;
    ordered_json packs = ordered_json::array();
    auto fail = [&](const std::string& text) {
        s.failures.push_back(text);
        s.targetsMet = false;
    };
    const auto pct = [](double rate) { return Format("%.1f", Percent(rate)); };

    // Each level on its own.
    for (const LevelBalance& b : levels) {
        const double strong = b.strong.WinRate(), draws = b.strong.DrawRate();
        if (strong < bars::kStrongMin - 1e-9 || strong > bars::kStrongMax + 1e-9) {
            fail(b.key + ": the strong white wins " + pct(strong) + " %, not 60 to 95 %");
        }
        if (draws >= bars::kStrongDrawsBelow) fail(b.key + ": the strong white draws " + pct(draws) + " %, not under 20 %");
        if (b.randomWin > strong - bars::kRandomBelowStrong + 1e-9) {
            fail(b.key + ": random play can expect " + pct(b.randomWin) + " % wins, not 30 points under strong play's " + pct(strong) + " %");
        }
        if ((b.dots >= 2 || b.kind == "single-placement") && b.fixedWin > strong - bars::kFixedBelowStrong + 1e-9) {
            std::string order;
            for (const std::string& o : b.fixedOrder) order += (order.empty() ? "" : " ") + o;
            fail(b.key + ": one fixed order of spots (" + order + ") wins " + pct(b.fixedWin) +
                 " %, not 10 points under strong play's " + pct(strong) + " %");
        }
        if (b.kind == "turn-based" && b.dots == 1) {
            if (!b.hopeless.empty()) {
                std::string spots;
                for (const std::string& h : b.hopeless) spots += (spots.empty() ? "" : ", ") + h;
                fail(b.key + ": when the computer takes " + spots + ", every reply loses");
            }
            if (b.RepliesOffTheCommonest() < bars::kOneDotRepliesOff) {
                fail(b.key + ": the strong reply is the same spot for all but " + std::to_string(b.RepliesOffTheCommonest()) +
                     " of the computer's " + std::to_string(b.blackChoices.size()) + " first choices (a key spot)");
            }
        }
        if (b.randomDraw >= bars::kRandomDrawsBelow) fail(b.key + ": random play draws " + pct(b.randomDraw) + " %, not under 40 %");
        if (b.spotGap < kMinSpotGapPixels - 1e-6) {
            fail(b.key + ": spots " + b.closestSpots + " stand " + Format("%.0f", b.spotGap) + " px apart on the screen, under 72");
        }
        if (b.nearest < kNearDuplicate) {
            fail(b.key + ": its board is a near-duplicate of " + b.nearestKey + "'s (" + Format("%.3f", b.nearest) + " units)");
        }
        if (b.strong.undecided > 0 || !b.problem.empty()) fail(b.key + ": " + b.problem);
    }

    // By pack, in menu order.
    int packCount = 0;
    for (const MenuPlace& p : places) packCount = std::max(packCount, p.pack + 1);
    std::vector<double> randomMeans, strongMeans;
    std::vector<std::vector<const LevelBalance*>> byPack;
    for (int pack = 0; pack < packCount; ++pack) {
        std::vector<std::pair<int, const LevelBalance*>> inPack;
        for (size_t i = 0; i < levels.size() && i < places.size(); ++i) {
            if (places[i].pack == pack) inPack.push_back({places[i].index, &levels[i]});
        }
        std::sort(inPack.begin(), inPack.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        byPack.emplace_back();
        for (const auto& [index, b] : inPack) byPack.back().push_back(b);
        if (inPack.empty()) {
            randomMeans.push_back(0.0);
            strongMeans.push_back(0.0);
            continue;
        }
        std::vector<double> strong, draws, random, fixed;
        for (const auto& [index, b] : inPack) {
            strong.push_back(Percent(b->strong.WinRate()));
            draws.push_back(Percent(b->strong.DrawRate()));
            random.push_back(Percent(b->randomWin));
            fixed.push_back(Percent(b->fixedWin));
        }
        const auto mean = [](const std::vector<double>& v) {
            double m = 0.0;
            for (double x : v) m += x;
            return m / static_cast<double>(v.size());
        };
        randomMeans.push_back(mean(random));
        strongMeans.push_back(mean(strong));
        auto triple = [](const std::vector<double>& v) {
            return ordered_json{{"min", *std::min_element(v.begin(), v.end())},
                                {"median", Median(v)},
                                {"max", *std::max_element(v.begin(), v.end())}};
        };
        ordered_json pj;
        pj["pack"] = pack + 1;
        pj["levels"] = inPack.size();
        pj["strongWin"] = triple(strong);
        pj["strongWinMean"] = std::round(strongMeans.back() * 10.0) / 10.0;
        pj["strongDraw"] = triple(draws);
        pj["randomWin"] = triple(random);
        pj["randomWinMean"] = std::round(randomMeans.back() * 10.0) / 10.0;
        pj["fixedOrderWin"] = triple(fixed);
        packs.push_back(pj);
        auto spread = [](const std::vector<double>& v) {
            return Format("%.1f / %.1f / %.1f", *std::min_element(v.begin(), v.end()), Median(v),
                          *std::max_element(v.begin(), v.end()));
        };
        s.lines.push_back("pack " + std::to_string(pack + 1) + " (" + std::to_string(inPack.size()) + " levels): strong win " +
                          spread(strong) + " % (mean " + Format("%.1f", strongMeans.back()) + "), draws " + spread(draws) +
                          " %, random win " + spread(random) + " % (mean " + Format("%.1f", randomMeans.back()) +
                          "), fixed order " + spread(fixed) + " % (min / median / max)");

        // Within a stage no level is much easier for a beginner than the one before it.
        for (size_t i = 1; i < inPack.size(); ++i) {
            const LevelBalance& before = *inPack[i - 1].second;
            const LevelBalance& now = *inPack[i].second;
            if (StageOf(before) != StageOf(now)) continue;
            const double rise = now.randomWin - before.randomWin;
            if (rise > bars::kStageStep + 1e-9) {
                fail(now.key + ": random play can expect " + pct(rise) + " points more than on " + before.key +
                     " before it in the same stage");
            }
        }
        // The pack ends with its single-placement levels.
        bool single = false, ends = true;
        for (const auto& [index, b] : inPack) {
            if (b->kind == "single-placement") single = true;
            else if (single) ends = false;
        }
        if (!single || !ends) fail("pack " + std::to_string(pack + 1) + ": does not end with its single-placement levels");
    }
    for (size_t p = 1; p < randomMeans.size(); ++p) {
        if (byPack[p].empty() || byPack[p - 1].empty()) continue;
        if (randomMeans[p] > randomMeans[p - 1] - Percent(bars::kPackRandomFall) + 1e-9) {
            fail("pack " + std::to_string(p + 1) + ": random play's mean " + Format("%.1f", randomMeans[p]) +
                 " % is not 5 points under pack " + std::to_string(p) + "'s " + Format("%.1f", randomMeans[p - 1]) + " %");
        }
        if (strongMeans[p] > strongMeans[p - 1] - Percent(bars::kPackStrongFall) + 1e-9) {
            fail("pack " + std::to_string(p + 1) + ": strong play's mean " + Format("%.1f", strongMeans[p]) +
                 " % is not 3 points under pack " + std::to_string(p) + "'s " + Format("%.1f", strongMeans[p - 1]) + " %");
        }
    }

    // Shapes.
    int notCircles = 0;
    for (const LevelBalance& b : levels) notCircles += b.circle ? 0 : 1;
    if (notCircles < bars::kNotCircles) {
        fail(std::to_string(notCircles) + " of " + std::to_string(levels.size()) + " outer shapes are not circles, under 30");
    }

    // Every mechanic: introduced somewhere, then in at least three levels of each pack after.
    ordered_json mechanics = ordered_json::object();
    for (const std::string& m : AllMechanics()) {
        int introduced = -1;
        std::string first;
        std::vector<int> uses(static_cast<size_t>(packCount), 0);
        for (int pack = 0; pack < packCount; ++pack) {
            for (const LevelBalance* b : byPack[static_cast<size_t>(pack)]) {
                if (std::find(b->mechanics.begin(), b->mechanics.end(), m) == b->mechanics.end()) continue;
                if (introduced < 0) {
                    introduced = pack;
                    first = b->key;
                }
                ++uses[static_cast<size_t>(pack)];
            }
        }
        mechanics[m] = {{"introducedOn", first}, {"levelsByPack", uses}};
        if (introduced < 0) {
            fail(m + ": no level uses it");
            continue;
        }
        std::string line = m + ": introduced on " + first + ", then";
        for (int pack = introduced + 1; pack < packCount; ++pack) {
            line += " " + std::to_string(uses[static_cast<size_t>(pack)]) + " in pack " + std::to_string(pack + 1);
            if (uses[static_cast<size_t>(pack)] < bars::kMechanicUses) {
                fail(m + ": " + std::to_string(uses[static_cast<size_t>(pack)]) + " levels of pack " + std::to_string(pack + 1) +
                     " use it, under 3");
            }
        }
        s.lines.push_back(line);
    }

    // The tutorials: the first level's guide, each stage's introduction on its first level.
    const LevelBalance* firstLevel = nullptr;
    const LevelBalance* firstOf[4] = {nullptr, nullptr, nullptr, nullptr};
    for (const auto& pack : byPack) {
        for (const LevelBalance* b : pack) {
            if (firstLevel == nullptr) firstLevel = b;
            if (b->kind == "turn-based" && b->dots >= 1 && b->dots <= 3 && firstOf[b->dots] == nullptr) firstOf[b->dots] = b;
        }
    }
    const auto wants = [&](const LevelBalance* b, const std::string& tutorial) -> std::string {
        return b == firstLevel ? "first-level" : b == firstOf[2] ? "stage-2" : b == firstOf[3] ? "stage-3" : tutorial == "" ? "" : "none";
    };
    for (const auto& pack : byPack) {
        for (const LevelBalance* b : pack) {
            const std::string want = wants(b, b->tutorial);
            if (want == "none") fail(b->key + ": carries the tutorial \"" + b->tutorial + "\", which belongs on another level");
            else if (want != b->tutorial) fail(b->key + ": opens its stage but does not carry \"" + want + "\"");
        }
    }

    ordered_json flagged = ordered_json::array();
    for (const LevelBalance& b : levels) {
        if (!b.whiteOnly.empty() || !b.blackOnly.empty()) flagged.push_back(b.key);
    }
    s.lines.push_back(std::to_string(notCircles) + " of " + std::to_string(levels.size()) + " outer shapes are not circles");
    s.json["packs"] = packs;
    s.json["notCircles"] = notCircles;
    s.json["mechanics"] = mechanics;
    s.json["oneSidedSpots"] = flagged;
    s.json["targetsMet"] = s.targetsMet;
    s.json["failures"] = s.failures;
    for (const auto& f : s.failures) s.lines.push_back("missed: " + f);
    if (!flagged.empty()) {
        std::string line = "spots only one side can use, on:";
        for (const auto& k : flagged) line += " " + k.get<std::string>();
        s.lines.push_back(line);
    }
    return s;
}

}  // namespace lt
