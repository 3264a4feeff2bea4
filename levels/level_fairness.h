// The game's check of a level a player made: whether it is fair enough to share. It measures
// the level as `looptrail-levels balance` does, with the same code (level_balance.h): the
// loader's and the level check's problems, the strong white's wins and draws over enough
// seeds to know each within 5 points, a white tapping at random exactly over every end state
// of the level, the best fixed order of spots, the one-dot replies, and the nearest shipped
// board under the 16 turns and mirrors. A level can be shared when nothing is refused, it
// meets the per-level bars 1 to 5 and it is no near-copy of a shipped level.
//
// The work is cut into small steps (a round played is the largest), so that it can run in
// slices of a frame on the page's one thread, or on a worker thread of its own on the desktop
// (FairnessWorker), and be cancelled at any step.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "levels/exact_play.h"
#include "levels/level_balance.h"
#include "levels/level_check.h"
#include "levels/level_data.h"
#include "levels/strong_table.h"
#include "presentation/words.h"

namespace lt {

// A text of the words table with its fields, to be said in either language.
struct FairnessText {
    Word key = Word::FairProblems;
    std::vector<std::pair<std::string, std::string>> fields;

    std::string Say(Language language) const;
};

// What the loader refuses or the level check finds, by field ("spots[2].position"; empty for
// the level as a whole), in the loader's own words (English, as every level message is).
struct FairnessProblem {
    std::string field;
    std::string message;

    std::string Line() const;  // "field: message"
};

// A rate measured over rounds: exact ones (over every end state) have no margin.
struct FairnessRate {
    double win = 0.0;
    double draw = 0.0;
    int rounds = 0;            // seeds played; 0 when exact
    bool exact = false;
    double winMargin = 0.0;    // the half-width of the 95 % interval of each rate, as a rate
    double drawMargin = 0.0;
};

// A per-level bar the level misses (1 to 5; 0 for a near-copy of a shipped board), as the
// balance words it and for the player.
struct FairnessMiss {
    int bar = 0;
    BarKind kind = BarKind::NoResult;
    std::string line;   // the balance table's line
    FairnessText text;  // for the player
};

// The time one phase of the check took on the thread that ran it (helpers not counted), for
// the benchmarks: how much of the whole it is, and its longest step.
struct FairnessPhaseTime {
    const char* phase = "";
    double seconds = 0.0;
    int64_t steps = 0;
    double longest = 0.0;  // seconds
};

struct FairnessReport {
    std::vector<FairnessProblem> problems;  // the loader's refusal or the level check's findings
    FairnessRate strong;                    // the strong white over the seeds
    FairnessRate random;                    // a white tapping at random, exactly
    double fixedOrderWin = 0.0;             // the best fixed order of spots, exactly
    int64_t roundsPlayed = 0;               // every round the check played
    int64_t endStates = 0;
    // Bars 1 to 5 missed, in the balance's order, then (bar 0) a near-copy of a shipped board.
    std::vector<FairnessMiss> misses;
    std::vector<FairnessText> advice;       // what would make it fairer
    std::string nearestKey;                 // the nearest shipped board, when one was given
    std::string nearestTitle;
    double nearestDistance = 1.0;           // in world units, capped at 1
    bool nearCopy = false;                  // within kNearDuplicate under some turn or mirror
    bool cancelled = false;
    bool shareable = false;
    LevelBalance balance;                   // every figure, as the balance keeps them
    std::vector<FairnessPhaseTime> phases;  // in their order
};

// The strong white's seeds are played in chunks of this many, each from the search as it
// stands once its answers are worked out ahead (a copy of it), so that a chunk comes out the
// same whichever thread plays it and whatever was played before it.
inline constexpr int kSeedsAChunk = 25;

struct FairnessOptions {
    // The most seeds of the strong white: 400 keep the 95 % interval of any rate within ±5
    // points (WilsonMargin(200, 400) = 0.0488).
    int seeds = 400;
    // The seeds stop after the first chunk that knows the strong white's wins and its draws
    // each within this many points (SeedsSettled); 0 plays every seed.
    double margin = 0.05;
    // Threads the rounds are played on, the one calling Step among them (FairnessThreads);
    // more than one only where there are threads (not on the page).
    int threads = 1;
    // A level with more end states than this is not measured (it would take minutes).
    size_t maxEndStates = 60000;
    // The shipped levels a near-copy is looked for among (they outlive the check); none when
    // empty.
    std::vector<const LevelData*> shipped;
    // Whether the level must carry its title in both languages, as a shipped level does.
    bool bothTitles = false;
    // Whether the strong white may answer from the table shipped beside the level's file when
    // it was worked out from that very file (a shipped level checked as it ships). Off, it
    // works out its answers from the level as given: a level edited from a shipped one keeps
    // its file's name but not its board.
    bool shippedTable = false;
};

// The 95 % half-width of a rate measured over `rounds` rounds (normal approximation).
double RateMargin(double rate, int rounds);
// How far the 95 % Wilson score interval of a rate seen `hits` times in `rounds` reaches from
// the rate, at its farther end (1 for no rounds). Unlike the normal approximation it is not
// nothing for a rate of 0 or 1: 75 rounds all won still leave 4.9 points.
double WilsonMargin(int hits, int rounds);
// Whether these rounds of the strong white know its win rate and its draw rate each within
// `margin` (WilsonMargin). Stopping at the first chunk of seeds where they do, and at 400
// seeds at the latest, gives each rate within 5 points 95.6 % of the time or more, whatever
// the rate: the look after every chunk costs little of the 95 %.
bool SeedsSettled(const PlayStats& stats, double margin);
// The threads the check may use on this machine: every core, up to 8 (1 on the page).
int FairnessThreads();

class FairnessCheck {
public:
    explicit FairnessCheck(const LevelData& level, FairnessOptions options = {});
    // A level as its file's text: what the loader refuses ends the check at once, with the
    // loader's line.
    FairnessCheck(const std::string& levelText, const std::string& file, FairnessOptions options = {});
    ~FairnessCheck();
    FairnessCheck(const FairnessCheck&) = delete;
    FairnessCheck& operator=(const FairnessCheck&) = delete;

    // Does the next steps of the work within about `budget`: at least one step, and no next
    // one that would likely run past it (a round played takes 1.5 ms on the desktop and 4 on
    // the page; the longest steps, a round watched or the end states under one first choice
    // of the computer, about 20 ms on the page, each begin a call). True once done.
    bool Step(std::chrono::microseconds budget);
    // From 0 to 1.
    float Progress() const;
    // Ends the check at the next step; the report says it was cancelled and cannot share.
    void Cancel();
    bool Done() const;
    // Complete once Done.
    const FairnessReport& Report() const { return report_; }

private:
    enum class Phase { Board, Interface, Nearest, Leaves, Rounds, Exact, Warm, Seeds, Finish, Done };
    void Begin();
    void DoStep();
    void Finish();
    void Stop(const std::string& field, const std::string& message);
    // The rounds of a phase shared with helper threads (none when the check has one thread).
    struct Shared;
    struct Chunk;
    void StopHelpers();
#ifndef __EMSCRIPTEN__
    void StartHelpers(void (*work)(FairnessCheck&, Shared&));
    static void HelpRounds(FairnessCheck& check, Shared& shared);
    static void HelpSeeds(FairnessCheck& check, Shared& shared);
#endif
    bool RoundsStep();
    bool SeedsStep();
    size_t SeedChunks() const;
    StrongRun PlayChunk(Chunk& chunk, int seeds, Shared& shared) const;
    void Settle(Shared& shared);

    FairnessOptions options_;
    std::optional<LevelData> level_;
    FairnessReport report_;
    Phase phase_ = Phase::Done;
    std::atomic<bool> cancel_{false};
    std::atomic<float> progress_{0.0f};
    bool measured_ = false;
    size_t index_ = 0;  // within the phase
    std::array<std::chrono::microseconds, 10> lastStep_{};  // by phase; 0 before its first
    std::unique_ptr<InterfaceCheck> interface_;
    std::unique_ptr<EndStates> ends_;
    EndStates::Chances random_;
    std::unique_ptr<EndStates::FixedOrderSearch> fixed_;
    size_t choices_ = 0;
    size_t reply_ = 0, replies_ = 0;  // white's reply to the first choice the end states are read under
    std::vector<std::vector<int>> leaves_;
    std::optional<StrongTable> table_;
    std::unique_ptr<WhiteSearch> search_;
    std::map<std::string, WhiteTurn> boardMap_;
    std::vector<WhiteTurn> boards_;
    StrongRun strongRun_;
    std::string seedSearchProblem_;  // the first a chunk's search met, in the chunks' order
    std::unique_ptr<Shared> shared_;
    std::unique_ptr<Chunk> mine_;  // the chunk of seeds this thread plays a seed a step of
};

#ifndef __EMSCRIPTEN__
// The check on a worker thread of its own (the desktop; the page has one thread and runs the
// check in slices of its frames): Start, look at Progress each frame, Poll for the report once
// done; Cancel ends it at its next step; the destructor cancels and joins.
class FairnessWorker {
public:
    FairnessWorker() = default;
    ~FairnessWorker();
    FairnessWorker(const FairnessWorker&) = delete;
    FairnessWorker& operator=(const FairnessWorker&) = delete;

    // Starts checking this level (a check under way is cancelled and joined first).
    void Start(const LevelData& level, FairnessOptions options = {});
    float Progress() const;
    // Whether a check was started and its report not yet taken.
    bool Running() const;
    // The report once the check is done (or cancelled), once; empty before.
    std::optional<FairnessReport> Poll();
    void Cancel();

private:
    void Join();

    std::unique_ptr<FairnessCheck> check_;
    std::thread thread_;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> done_{false};
    bool started_ = false;
    mutable std::mutex mutex_;
    std::optional<FairnessReport> report_;
};
#endif

}  // namespace lt
