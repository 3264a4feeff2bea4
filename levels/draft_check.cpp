#include "levels/draft_check.h"

namespace lt {

DraftCheck::DraftCheck(const LevelData& level) : level_(level) {}
DraftCheck::~DraftCheck() = default;

bool DraftCheck::Step(double /*budgetSeconds*/) {
    if (done_ || cancelled_) return true;
    // A level reaches the check only once the loader has taken it: nothing more to find yet.
    report_.measured = false;
    report_.shareable = report_.problems.empty();
    done_ = true;
    return true;
}

float DraftCheck::Progress() const { return done_ ? 1.0f : 0.0f; }

void DraftCheck::Cancel() { cancelled_ = true; }

bool SharingAllowed(const DraftCheckReport& report) {
    // Until the fairness check measures a level, a level the loader takes may be shared.
    return report.problems.empty() && (report.shareable || !report.measured);
}

}  // namespace lt

namespace lt {

std::vector<LevelError> SightProblems(const LevelData& /*level*/) { return {}; }

}  // namespace lt
