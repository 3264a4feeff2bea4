// The editor's "Check" of a level, in one place: what it reports, in the player's language,
// and whether the level may be shared. It is the game's fairness check (level_fairness.h): on
// the desktop on a worker thread of its own, Step only looking in on it; on the page, which has
// one thread, a slice of each frame; in a run on a scripted clock, a fixed number of its steps
// each frame, so that the run comes out alike on any machine. The player may cancel it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "levels/level_loader.h"
#include "presentation/words.h"

namespace lt {

class FairnessCheck;
class FairnessWorker;
struct FairnessReport;

enum class DraftCheckPace {
    Worker,  // a thread of its own (not on the page)
    Slices,  // the frame's thread, for about the budget Step is given
    Steps,   // the frame's thread, a fixed number of steps each Step
};

// The page has one thread; the desktop gives the check one of its own.
#ifdef __EMSCRIPTEN__
constexpr DraftCheckPace kDraftCheckPace = DraftCheckPace::Slices;
#else
constexpr DraftCheckPace kDraftCheckPace = DraftCheckPace::Worker;
#endif

// The steps a frame at DraftCheckPace::Steps.
constexpr int kDraftCheckStepsAFrame = 8;

struct DraftCheckReport {
    std::vector<std::string> problems;  // the loader's and the level check's, in their own words
    bool measured = false;              // the rates below were played
    float strongWin = 0.0f, strongDraw = 0.0f;  // 0 to 1
    float randomWin = 0.0f, randomDraw = 0.0f;
    std::vector<std::string> rates;       // the strong and the random white's figures, as said
    std::vector<std::string> barsMissed;  // which bar the level misses, each in a line
    std::vector<std::string> advice;      // what would make it fairer
    bool nearCopy = false;                // too near a shipped level
    std::string nearestTitle;             // the shipped level nearest to it
    bool cancelled = false;
    bool shareable = false;               // the check's own verdict
};

class DraftCheck {
public:
    // `shipped`: the game's own levels, a near-copy of which cannot be shared; they outlive
    // the check.
    DraftCheck(const LevelData& level, Language language, std::vector<const LevelData*> shipped = {},
               DraftCheckPace pace = kDraftCheckPace);
    ~DraftCheck();
    DraftCheck(const DraftCheck&) = delete;
    DraftCheck& operator=(const DraftCheck&) = delete;
    // Works for about `budgetSeconds` (on the desktop it only looks whether the worker is
    // done); true once the report is whole (or the check cancelled).
    bool Step(double budgetSeconds);
    float Progress() const;  // 0 to 1
    void Cancel();
    bool Cancelled() const { return cancelled_; }
    const DraftCheckReport& Report() const { return report_; }

private:
    void Take(const FairnessReport& report);

    Language language_;
    DraftCheckPace pace_;
    DraftCheckReport report_;
    bool done_ = false;
    bool cancelled_ = false;
    std::unique_ptr<FairnessCheck> check_;  // on the frame's thread
#ifndef __EMSCRIPTEN__
    std::unique_ptr<FairnessWorker> worker_;
#endif
};

// Whether a level whose check reported so may be shared, as a code or as a challenge: nothing
// refused, and the check's verdict (the bars met, no near-copy, not cancelled).
bool SharingAllowed(const DraftCheckReport& report);

// What a player would see wrong with a level the loader took (spots too close together, a
// flower drawn over a spot, a shape out of the play area at some turn), each naming its field
// as the loader's refusals do, so that the editor shows it at its place as the level is made:
// the level check's board rules, as every shipped level meets them.
std::vector<LevelError> SightProblems(const LevelData& level);

}  // namespace lt
