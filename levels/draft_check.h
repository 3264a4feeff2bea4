// The editor's "Check" of a level, in one place: what it reports and whether the level may be
// shared. The editor runs it a slice each frame (Step) with a progress bar, and the player may
// cancel it. Today it holds the loader's verdict alone, and says it measured nothing; the
// fairness check of the level tool (the strong and the random white, the bars, the near-copy
// test) plugs in here, and only here.
#pragma once

#include <string>
#include <vector>

#include "levels/level_loader.h"

namespace lt {

struct DraftCheckReport {
    std::vector<std::string> problems;  // the loader's and the level check's, in their own words
    bool measured = false;              // the rates below were played
    float strongWin = 0.0f, strongDraw = 0.0f;  // 0 to 1
    float randomWin = 0.0f, randomDraw = 0.0f;
    std::vector<std::string> barsMissed;  // which bar the level misses, each in a line
    std::vector<std::string> advice;      // what would make it fairer
    bool shareable = false;               // the check's own verdict
};

class DraftCheck {
public:
    explicit DraftCheck(const LevelData& level);
    ~DraftCheck();
    // Works for about `budgetSeconds`; true once the report is whole (or the check cancelled).
    bool Step(double budgetSeconds);
    float Progress() const;  // 0 to 1
    void Cancel();
    bool Cancelled() const { return cancelled_; }
    const DraftCheckReport& Report() const { return report_; }

private:
    LevelData level_;
    DraftCheckReport report_;
    bool done_ = false;
    bool cancelled_ = false;
};

// Whether a level whose check reported so may be shared, as a code or as a challenge.
bool SharingAllowed(const DraftCheckReport& report);

}  // namespace lt

namespace lt {

// What a player would see wrong with a level the loader took (spots too close together, a
// flower drawn over a spot), each naming its field as the loader's refusals do, so that the
// editor shows it at its place as the level is made. The level check of the level tool plugs
// in here; until it does there is nothing more than the loader's.
std::vector<LevelError> SightProblems(const LevelData& level);

}  // namespace lt
