// How a level plays and what each level is held to: the strong white's wins and draws over
// many rounds against the game's computer (white_search.h), exactly what a white that taps at
// random and the best white of one fixed order of spots can expect (exact_play.h), on a level
// of one dot a side whether every first choice of the computer leaves white a reply, the
// rounds each needs to complete the level, the board's figures, and the bars a level must
// meet. `looptrail-levels balance` and the game's check of a player's level
// (level_fairness.h) both measure with this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "levels/exact_play.h"
#include "levels/level_data.h"

namespace lt {

class WhiteSearch;

// A rate in percent to one decimal, as the balance prints it and holds it to the bars.
double Percent(double rate);

struct PlayStats {
    int rounds = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    int undecided = 0;  // rounds with no result: a line that runs for ever

    double WinRate() const { return rounds > 0 ? static_cast<double>(wins) / rounds : 0.0; }
    double DrawRate() const { return rounds > 0 ? static_cast<double>(draws) / rounds : 0.0; }
    double LossRate() const { return rounds > 0 ? static_cast<double>(losses + undecided) / rounds : 0.0; }
};

// The expected number of rounds until a run completes the level, for a player who wins,
// draws and loses rounds at these rates: a win fills a mark of white's ring, a loss one of
// black's, and when both together fill the ring the loser gives one back; a full black
// ring loses the run and the next starts from empty rings. Empty when it never completes.
std::optional<double> RoundsToComplete(double win, double draw, double loss, int roundsToWin);

struct LevelBalance {
    std::string file;
    std::string key;
    std::string title;
    std::string kind;      // "turn-based" or "single-placement"
    std::string fingerprint;  // of the level file (LevelFingerprint)
    int dots = 0;          // white's dots a round
    int roundsToWin = 0;   // round wins that complete the level
    // The strong white (white_search.h), played over the seeds.
    PlayStats strong;
    std::optional<double> strongRounds;
    double strongExpected = 0.0;     // the search's own expectation (win 1, draw ½)
    int disagreements = 0;           // played rounds whose result differed from the search's
    std::string firstDisagreement;   // the first of them, with its dots
    // A white that taps at random, exactly: over every choice it can make and every draw.
    double randomWin = 0.0;
    double randomDraw = 0.0;
    std::optional<double> randomRounds;
    // The best white that keeps to one fixed order of spots whatever black does.
    double fixedWin = 0.0;
    std::vector<std::string> fixedOrder;
    // One dot a side: the computer's first choices, those that leave white no reply that
    // does not lose, and the strong white's reply to each.
    std::vector<std::string> blackChoices;
    std::vector<std::string> hopeless;
    std::vector<std::string> strongReplies;  // beside blackChoices
    // The board.
    double spotGap = 0.0;            // the closest two spot centres, logical pixels
    std::string closestSpots;
    double cameraSize = 0.0;
    bool circle = false;             // the outer shape is a circle
    std::vector<std::string> mechanics;
    std::string tutorial;            // "first-level", "stage-2", "stage-3" or empty
    double nearest = 0.0;            // the nearest other board (board_figures.h), capped
    std::string nearestKey;
    std::vector<std::string> whiteOnly;  // spots the computer never takes
    std::vector<std::string> blackOnly;  // spots white cannot take
    int64_t endStates = 0;           // rounds played for the exact figures
    // Rounds the strong white played to think. A run in pieces of seeds (the balance command's)
    // thinks afresh in each piece, so it counts more than one player of all the seeds.
    int64_t searchRounds = 0;
    std::string problem;             // a round without a result, or a level that cannot be read

    // How many of the computer's first choices the strong white answers otherwise than with
    // its commonest reply.
    int RepliesOffTheCommonest() const;
};

// The pieces of a level's balance, so that a run can share them among workers.
// The board's own figures (spot gap, shape, mechanics, one-sided spots): no rounds.
void BoardFigures(const LevelData& level, LevelBalance& b);
// Its two parts: the shape's, and the spots only one side can use (every state of a round
// walked through, the dearer part).
void BoardShapeFigures(const LevelData& level, LevelBalance& b);
void OneSidedSpots(const LevelData& level, LevelBalance& b);
// The strong white over seeds [first, last], added to `stats`.
struct StrongRun {
    PlayStats stats;
    int disagreements = 0;
    std::string firstDisagreement;
    int64_t searchRounds = 0;
    std::string problem;
    double expected = 0.0;
};
StrongRun PlayStrong(const LevelData& level, int first, int last, const std::function<void()>& played = {});
// The same with this search (the level's own, with what it knows already), adding to `run`.
void PlayStrongWith(const LevelData& level, WhiteSearch& search, int first, int last, StrongRun& run,
                    const std::function<void()>& played = {}, RoundScreen screen = RoundScreen::Whole);
void AddStrong(LevelBalance& b, const StrongRun& run);
// What the level's end states give (exact_play.h), once all are played.
void ExactFigures(const LevelData& level, const EndStates& ends, LevelBalance& b);
// Its last piece: on a level of one dot a side the computer's first choices, with this search's
// reply to each.
void OneDotFigures(const LevelData& level, const EndStates& ends, WhiteSearch& search, LevelBalance& b);
// The rounds to complete, from the rates.
void Finish(LevelBalance& b);

// Every piece in turn, in this thread.
LevelBalance BalanceLevel(const LevelData& level, int seeds, const std::function<void()>& played = {});

// The bars, in one place: the table of docs/level-set.md and the tests read them.
namespace bars {
inline constexpr double kStrongMin = 0.60, kStrongMax = 0.95, kStrongDrawsBelow = 0.20;
inline constexpr double kRandomBelowStrong = 0.30;
inline constexpr double kFixedBelowStrong = 0.10;
inline constexpr int kOneDotRepliesOff = 2;
inline constexpr double kRandomDrawsBelow = 0.40;
inline constexpr double kPackRandomFall = 0.05, kPackStrongFall = 0.03;
inline constexpr double kStageStep = 0.10;
inline constexpr int kNotCircles = 30;
inline constexpr int kMechanicUses = 3;
}  // namespace bars

// A bar a level misses, in the order the balance lists them, with the balance table's line
// for it (after the level's key).
enum class BarKind {
    StrongRange,   // 1: the strong white wins outside 60 to 95 %
    StrongDraws,   // 1: it draws 20 % or more
    RandomGap,     // 2: random play comes within 30 points of strong play
    FixedOrder,    // 3: one fixed order of spots comes within 10 points of strong play
    NoReply,       // 4: a first choice of the computer leaves white no reply that does not lose
    KeySpot,       // 4: the strong reply is nearly always the same spot
    RandomDraws,   // 5: random play draws 40 % or more
    SpotGap,       // 6: two spot centres closer than 72 logical px
    NearCopy,      // the board is a near-duplicate of another level's
    NoResult,      // a round gave no result
};
struct BarMiss {
    int bar = 0;  // 1 to 6 as the level set numbers them; 0 for the last two kinds
    BarKind kind = BarKind::NoResult;
    std::string line;
};
std::vector<BarMiss> LevelBars(const LevelBalance& b);

}  // namespace lt
