/*
 * Turns a level into the numbers that say how it plays, then holds those numbers to the bars. One
 * LevelBalance is filled piece by piece: board figures first, then the strong white's played
 * rounds, then the exact figures from end states, then the rounds to complete. The pieces share no
 * state but that record and the search or run passed to them, so they can be run apart and merged.
 * Finish reads the rates and roundsToWin the others leave, so it comes last, and LevelBars only
 * reads. The first problem noted is the one kept.
 */
#include "levels/level_balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "levels/board_figures.h"
#include "levels/round_play.h"
#include "levels/strong_table.h"
#include "levels/white_search.h"

namespace lt {

namespace {

// rounds rises for Outcome::None too, so the four result counters add up to it and an undecided
// round lowers the win and draw rates.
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

std::string Format(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

// Works in tenths of a percent: 0.6349 becomes 634.9, rounds to 635 and gives 63.5.
double Percent(double rate) { return std::round(rate * 1000.0) / 10.0; }

// Solves one linear equation per state of the run and returns the value of the state with both
// rings empty. With roundsToWin 1 there is that single state, and its equation reduces to win·E =
// 1 when the rates add up to 1, so a win rate of 0.5 gives 2 rounds. A win rate of zero never
// completes and returns empty.
std::optional<double> RoundsToComplete(double win, double draw, double loss, int roundsToWin) {
    const int r = roundsToWin;
    if (win <= 0.0 || r < 1) return std::nullopt;
    // The run's states: white's marks w and black's b, each below r, together at most r.
    std::map<std::pair<int, int>, int> index;
    std::vector<std::pair<int, int>> states;
    // For r = 3 this makes eight states: w and b each run from 0 to 2, and 2 with 2 is left out
    // because its four marks exceed the ring.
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
        // A draw leaves the state as it was, so its term moves to the left side and joins the
        // diagonal. The += matters, since the loss term below can land on this same cell.
        row[static_cast<size_t>(i)] += 1.0 - draw;
        row[static_cast<size_t>(n)] = 1.0;
        const bool full = w + b == r;
        // A win that brings white to r marks completes the level; nothing is left to expect after
        // it, so it adds no term.
        if (w + 1 < r) {
            // On a full ring the winner's new mark takes the place of one of the loser's. With r =
            // 3, a win at 1 to 2 leads to 2 to 1, which keeps the total at r and so within the
            // indexed states.
            const int nb = full && b >= 1 ? b - 1 : b;
            row[static_cast<size_t>(index[{w + 1, nb}])] -= win;
        }
        if (b + 1 >= r) {
            // Black's ring is full: the run is lost and the next begins at the empty state, while
            // the rounds already played stay counted.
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
        // Without a usable pivot the equations have no single solution, and dividing by it would
        // give infinities or noise.
        if (std::fabs(m[static_cast<size_t>(pivot)][static_cast<size_t>(c)]) < 1e-12) return std::nullopt;
        std::swap(m[static_cast<size_t>(c)], m[static_cast<size_t>(pivot)]);
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed: in the end each row holds one unknown, and the start's value is one division.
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

// Replies S1, S1, S2, S3 give 4 - 2 = 2. Which spot wins a tie for commonest does not matter, as
// only its count is used; no replies give 0.
int LevelBalance::RepliesOffTheCommonest() const {
    std::map<std::string, int> count;
    for (const std::string& r : strongReplies) ++count[r];
    int most = 0;
    for (const auto& [reply, n] : count) most = std::max(most, n);
    return static_cast<int>(strongReplies.size()) - most;
}

void BoardFigures(const LevelData& level, LevelBalance& b) {
    BoardShapeFigures(level, b);
    OneSidedSpots(level, b);
}

void BoardShapeFigures(const LevelData& level, LevelBalance& b) {
    b.file = level.file;
    b.key = level.key;
    b.title = level.title;
    b.fingerprint = LevelFingerprint(level.file);
    const bool turnBased = level.kind == LevelKind::TurnBased;
    b.kind = turnBased ? "turn-based" : "single-placement";
    // A single placement has fixed figures, two white dots and three wins, while a turn-based
    // level takes both from its turns.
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
}

// Appends in the level's order, so it should run once per record. A spot that both sides or
// neither can use goes in neither list.
void OneSidedSpots(const LevelData& level, LevelBalance& b) {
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
    // The search is given a pointer into the loaded table, so the table is declared first and
    // outlives it.
    WhiteSearch search(level, table.table ? &*table.table : nullptr);
    PlayStrongWith(level, search, first, last, run, played);
    run.searchRounds = search.RoundsPlayed();
    // A problem from a played round takes precedence; one met while thinking is reported only when
    // there was none.
    if (run.problem.empty() && !search.Problem().empty()) run.problem = "a round the strong white tried: " + search.Problem();
    return run;
}

// Both ends of the seed range are played, and a last below first plays nothing. Results are added
// to what run already holds, but the search's own round count and problem are left for the caller
// to collect.
void PlayStrongWith(const LevelData& level, WhiteSearch& search, int first, int last, StrongRun& run,
                    const std::function<void()>& played, RoundScreen screen) {
    const WhiteChooser strong = [&](const WhiteTurn& turn) { return search.Choose(turn); };
    for (int seed = first; seed <= last; ++seed) {
        const RoundOutcome r = PlayRound(level, static_cast<uint64_t>(seed), strong, screen);
        Count(run.stats, r.result);
        if (r.result == Outcome::None && run.problem.empty()) run.problem = "seed " + std::to_string(seed) + ", strong white: " + r.error;
        // Null means the search has no result for these dots, which is no disagreement.
        if (const Outcome* known = search.Known(r.dots); known != nullptr && *known != r.result) {
            if (run.disagreements++ == 0) {
                run.firstDisagreement = "seed " + std::to_string(seed) + ": played " + OutcomeName(r.result) + ", the search had " +
                                        OutcomeName(*known) + " (" + DotsText(r.dots) + ")";
            }
        }
        if (played) played();
    }
}

void AddStrong(LevelBalance& b, const StrongRun& run) {
    b.strong.rounds += run.stats.rounds;
    b.strong.wins += run.stats.wins;
    b.strong.draws += run.stats.draws;
    b.strong.losses += run.stats.losses;
    b.strong.undecided += run.stats.undecided;
    // Must come before the counts are added, since a zero count is what shows that no earlier
    // piece disagreed. Merge pieces in seed order to keep the earliest one.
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
    // Without one-dot choices, neither the table nor a search is set up.
    if (!ends.OneDotChoices().empty()) {
        const StrongTableLoad table = LoadStrongTable(level);
        WhiteSearch search(level, table.table ? &*table.table : nullptr);
        OneDotFigures(level, ends, search, b);
    }
    if (b.problem.empty() && !ends.Problem().empty()) b.problem = "an end state: " + ends.Problem();
}

void OneDotFigures(const LevelData& level, const EndStates& ends, WhiteSearch& search, LevelBalance& b) {
    for (const EndStates::FirstChoice& c : ends.OneDotChoices()) {
        b.blackChoices.push_back(c.black);
        if (!c.safeReply) b.hopeless.push_back(c.black);
        WhiteTurn turn;
        turn.black = {c.black};
        // Rebuilds the board as white meets it after black's first dot: the spots in the level's
        // order, less black's own and those tagged NonPlable.
        for (const LevelSpot& s : level.spots) {
            if (s.tag != "NonPlable" && s.name != c.black) turn.open.push_back(s.name);
        }
        // Pushed once per first choice, so strongReplies stays index for index beside
        // blackChoices.
        b.strongReplies.push_back(search.Choose(turn));
    }
}

void Finish(LevelBalance& b) {
    b.strongRounds = RoundsToComplete(b.strong.WinRate(), b.strong.DrawRate(), b.strong.LossRate(), b.roundsToWin);
    // Whatever is neither won nor drawn counts as lost; the floor at zero catches a remainder that
    // rounding took slightly negative.
    b.randomRounds = RoundsToComplete(b.randomWin, b.randomDraw, std::max(0.0, 1.0 - b.randomWin - b.randomDraw), b.roundsToWin);
}

LevelBalance BalanceLevel(const LevelData& level, int seeds, const std::function<void()>& played) {
    LevelBalance b;
    BoardFigures(level, b);
    EndStates ends(level);
    // The end states have to be played and added before ExactFigures reads its chances from them.
    ends.Add(ends.Play(ends.LeavesUnder(0, ends.Choices()), played));
    AddStrong(b, PlayStrong(level, 1, seeds, played));
    ExactFigures(level, ends, b);
    b.strongExpected = WhiteSearch(level).ExpectedValue();
    Finish(b);
    return b;
}

// Compares the raw rates and rounds only for the text: 0.5996 misses the lower strong bar though
// it prints as 60.0. The limits in the sentences are written out by hand, so a changed constant
// needs its sentence changed too. nearest starts at 0 and BalanceLevel does not fill it, so the
// caller sets it before asking for the bars.
std::vector<BarMiss> LevelBars(const LevelBalance& b) {
    std::vector<BarMiss> out;
    const auto fail = [&](int bar, BarKind kind, const std::string& line) { out.push_back({bar, kind, line}); };
    const auto pct = [](double rate) { return Format("%.1f", Percent(rate)); };
    const double strong = b.strong.WinRate(), draws = b.strong.DrawRate();
    if (strong < bars::kStrongMin - 1e-9 || strong > bars::kStrongMax + 1e-9) {
        fail(1, BarKind::StrongRange, "the strong white wins " + pct(strong) + " %, not 60 to 95 %");
    }
    if (draws >= bars::kStrongDrawsBelow) fail(1, BarKind::StrongDraws, "the strong white draws " + pct(draws) + " %, not under 20 %");
    // The small tolerance lets a gap of exactly 30 points pass: against a strong rate of 0.80,
    // random play may reach 0.50 but not 0.51.
    if (b.randomWin > strong - bars::kRandomBelowStrong + 1e-9) {
        fail(2, BarKind::RandomGap,
             "random play can expect " + pct(b.randomWin) + " % wins, not 30 points under strong play's " + pct(strong) + " %");
    }
    // A turn-based level of one dot is left out here; the reply bars below judge it instead.
    if ((b.dots >= 2 || b.kind == "single-placement") && b.fixedWin > strong - bars::kFixedBelowStrong + 1e-9) {
        std::string order;
        for (const std::string& o : b.fixedOrder) order += (order.empty() ? "" : " ") + o;
        fail(3, BarKind::FixedOrder,
             "one fixed order of spots (" + order + ") wins " + pct(b.fixedWin) + " %, not 10 points under strong play's " + pct(strong) + " %");
    }
    if (b.kind == "turn-based" && b.dots == 1) {
        if (!b.hopeless.empty()) {
            std::string spots;
            for (const std::string& h : b.hopeless) spots += (spots.empty() ? "" : ", ") + h;
            fail(4, BarKind::NoReply, "when the computer takes " + spots + ", every reply loses");
        }
        // With eight first choices and seven answered by the same spot, one is off the commonest,
        // under the two required.
        if (b.RepliesOffTheCommonest() < bars::kOneDotRepliesOff) {
            fail(4, BarKind::KeySpot,
                 "the strong reply is the same spot for all but " + std::to_string(b.RepliesOffTheCommonest()) + " of the computer's " +
                     std::to_string(b.blackChoices.size()) + " first choices (a key spot)");
        }
    }
    if (b.randomDraw >= bars::kRandomDrawsBelow) fail(5, BarKind::RandomDraws, "random play draws " + pct(b.randomDraw) + " %, not under 40 %");
    if (b.spotGap < kMinSpotGapPixels - 1e-6) {
        fail(6, BarKind::SpotGap, "spots " + b.closestSpots + " stand " + Format("%.0f", b.spotGap) + " px apart on the screen, under 72");
    }
    if (b.nearest < kNearDuplicate) {
        fail(0, BarKind::NearCopy, "its board is a near-duplicate of " + b.nearestKey + "'s (" + Format("%.3f", b.nearest) + " units)");
    }
    if (b.strong.undecided > 0 || !b.problem.empty()) fail(0, BarKind::NoResult, b.problem);
    return out;
}

}  // namespace lt
