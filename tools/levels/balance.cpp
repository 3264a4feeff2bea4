/*
 * Turns the balance figures of a level into JSON and back, and judges a whole set of levels
 * against the bars. BalanceJson and BalanceFromJson share their field names, so a field renamed in
 * one has to change in the other. Summarise groups the levels by menu pack, then checks single
 * levels, neighbours, packs against the pack before, outer shapes, mechanics and tutorials. A miss
 * goes through one lambda that records it and clears targetsMet, and the JSON and the printed
 * lines are completed after the last check.
 */
#include "tools/levels/balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "levels/board_figures.h"

namespace lt {

using ordered_json = nlohmann::ordered_json;

namespace {

std::string Format(const char* format, double a, double b = 0.0, double c = 0.0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 9, 1, 4, 2 gives (2 + 4) / 2 = 3. An empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Single-placement levels form a stage of their own whatever their dots; the others are staged by
// dot count, so two dots give "2".
std::string StageOf(const LevelBalance& b) {
    return b.kind == "single-placement" ? "single" : std::to_string(b.dots);
}

}  // namespace

const char* StrongPlayerVersion() {
#ifdef LOOPTRAIL_STRONG_PLAYER_VERSION
    return LOOPTRAIL_STRONG_PLAYER_VERSION;
#else
    return "unknown";
#endif
}

namespace {

// One decimal is kept, so 3.14 becomes 3.1; a missing value is written as null, not as zero.
ordered_json Rounds(const std::optional<double>& rounds) {
    return rounds ? ordered_json(std::round(*rounds * 10.0) / 10.0) : ordered_json(nullptr);
}

// Keeps six decimals of a rate: 0.12345678 becomes 0.123457.
double Exact(double rate) { return std::round(rate * 1e6) / 1e6; }

}  // namespace

// Also writes the strong win and draw percentages and roundsToComplete, which BalanceFromJson does
// not read back. The optional parts are left out when empty or zero, which its lookups allow for.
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
    // blackChoices decides for the whole group: when it is empty, hopeless and strongReplies are
    // not written either.
    if (!b.blackChoices.empty()) {
        j["oneDot"] = {{"blackChoices", b.blackChoices}, {"hopeless", b.hopeless}, {"strongReplies", b.strongReplies}};
    }
    // The gap keeps one decimal, cameraSize and nearest three, so a level read back can differ
    // slightly from the one measured: a gap of 41.26 returns as 41.3.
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

// at() throws on a missing field and get() on one of the wrong type; the handler turns either into
// the error text and an empty result, so a half-read level never gets out. `expected`, `oneDot`
// and `problem` may be missing: the first then reads as zero, the others keep their defaults.
std::optional<LevelBalance> BalanceFromJson(const ordered_json& j, std::string& error) {
    try {
        LevelBalance b;
        b.file = j.at("file").get<std::string>();
        b.key = j.at("key").get<std::string>();
        b.title = j.at("title").get<std::string>();
        b.kind = j.at("kind").get<std::string>();
        b.dots = j.at("dots").get<int>();
        // Not stored, but worked out from the kind: 3 for single placement, otherwise the dots, so
        // a level with two dots needs 2.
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

// `levels` and `places` run in parallel: places[i] is where levels[i] sits in the menu. A level
// beyond the end of `places` joins no pack, yet is still held to its own bars and counted in the
// shape total.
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
        for (const BarMiss& miss : LevelBars(b)) fail(b.key + ": " + miss.line);
    }

    // By pack, in menu order.
    int packCount = 0;
    // Packs are numbered from 0 here and from 1 in the output. A highest pack of 2 gives three
    // packs, even if one between has no levels.
    for (const MenuPlace& p : places) packCount = std::max(packCount, p.pack + 1);
    std::vector<double> randomMeans, strongMeans;
    std::vector<std::vector<const LevelBalance*>> byPack;
    for (int pack = 0; pack < packCount; ++pack) {
        std::vector<std::pair<int, const LevelBalance*>> inPack;
        for (size_t i = 0; i < levels.size() && i < places.size(); ++i) {
            if (places[i].pack == pack) inPack.push_back({places[i].index, &levels[i]});
        }
        // Menu order matters from here on: the stage steps, the first use of a mechanic and the
        // tutorials all go by it.
        std::sort(inPack.begin(), inPack.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Each pack gets an entry, an empty one too, so byPack and the two lists of means share
        // one index.
        byPack.emplace_back();
        for (const auto& [index, b] : inPack) byPack.back().push_back(b);
        // Leaving here keeps the mean from dividing by zero and min_element from being
        // dereferenced on an empty list. The zero means are placeholders that the comparison of
        // packs skips.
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
            // Only a rise fails. The 1e-9 absorbs rounding in the subtraction, so a rise of
            // exactly the step passes.
            if (rise > bars::kStageStep + 1e-9) {
                fail(now.key + ": random play can expect " + pct(rise) + " points more than on " + before.key +
                     " before it in the same stage");
            }
        }
        // The pack ends with its single-placement levels.
        bool single = false, ends = true;
        // A single-placement level followed by another kind clears `ends`: turn-based, single,
        // single passes; turn-based, single, turn-based fails, and so does a pack with no single
        // at all.
        for (const auto& [index, b] : inPack) {
            if (b->kind == "single-placement") single = true;
            else if (single) ends = false;
        }
        if (!single || !ends) fail("pack " + std::to_string(pack + 1) + ": does not end with its single-placement levels");
    }
    for (size_t p = 1; p < randomMeans.size(); ++p) {
        // A pair with an empty pack is skipped, so the pack after a gap is compared with nothing.
        if (byPack[p].empty() || byPack[p - 1].empty()) continue;
        // The means are compared before they are rounded for the message. With a required fall of
        // 5 points, 40.0 in the pack before lets 35.0 pass and 35.1 fail. The point figures in the
        // messages are written out as text and do not follow the constants.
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
        // Recorded before the test for no use, so an unused mechanic still appears, with an empty
        // introducedOn and zero counts.
        mechanics[m] = {{"introducedOn", first}, {"levelsByPack", uses}};
        if (introduced < 0) {
            fail(m + ": no level uses it");
            continue;
        }
        std::string line = m + ": introduced on " + first + ", then";
        // The introducing pack is exempt, so a mechanic that arrives in the last pack has nothing
        // to miss. With a bar of 3 and uses of 0, 2, 4, 1, pack 2 introduces it, pack 3 passes and
        // pack 4 fails.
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
    // Indexed by dots, which the test for 1 to 3 keeps within the four slots. The first in menu
    // order wins, and a slot left null means no turn-based level in a pack has that many dots.
    const LevelBalance* firstOf[4] = {nullptr, nullptr, nullptr, nullptr};
    for (const auto& pack : byPack) {
        for (const LevelBalance* b : pack) {
            if (firstLevel == nullptr) firstLevel = b;
            if (b->kind == "turn-based" && b->dots >= 1 && b->dots <= 3 && firstOf[b->dots] == nullptr) firstOf[b->dots] = b;
        }
    }
    // Gives the tutorial a level should carry. Being the first level outranks opening a stage, so
    // a first level with two dots wants "first-level". Elsewhere an empty tutorial is right, and a
    // filled one gives the marker "none", which the loop below reports as misplaced.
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
    // One-sided spots are listed here for notice; this step does not touch targetsMet.
    for (const LevelBalance& b : levels) {
        if (!b.whiteOnly.empty() || !b.blackOnly.empty()) flagged.push_back(b.key);
    }
    s.lines.push_back(std::to_string(notCircles) + " of " + std::to_string(levels.size()) + " outer shapes are not circles");
    s.json["packs"] = packs;
    s.json["notCircles"] = notCircles;
    s.json["mechanics"] = mechanics;
    s.json["oneSidedSpots"] = flagged;
    // targetsMet and the failures are copied into the JSON here, so a check that calls fail has to
    // run before this point.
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
