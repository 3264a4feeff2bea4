/*
 * Runs the fairness check of a level and turns its outcome into lines in the player's language.
 * The constructor sets up either a check on the caller's thread or a worker, and Step advances the
 * one or polls the other until a report comes. Take copies that report once, after which the
 * checker is dropped and Step keeps answering true. Cancel only passes the request on, so the
 * caller goes on calling Step until it returns true.
 */
#include "levels/draft_check.h"

#include <chrono>
#include <algorithm>
#include <optional>

#include "levels/level_check.h"
#include "levels/level_fairness.h"

namespace lt {

namespace {

FairnessOptions OptionsFor(std::vector<const LevelData*> shipped, int threads = 1) {
    FairnessOptions options;
    options.threads = threads;
    options.shipped = std::move(shipped);
    // A player's level has the one title its maker typed, and no table of answers of its own.
    options.bothTitles = false;
    options.shippedTable = false;
    return options;
}

}  // namespace

DraftCheck::DraftCheck(const LevelData& level, Language language, std::vector<const LevelData*> shipped, DraftCheckPace pace)
    : language_(language), pace_(pace) {
#ifndef __EMSCRIPTEN__
    if (pace_ == DraftCheckPace::Worker) {
        worker_ = std::make_unique<FairnessWorker>();
        // The worker's thread and helpers beside it, one a core.
        worker_->Start(level, OptionsFor(std::move(shipped), FairnessThreads()));
        return;
    }
#else
    if (pace_ == DraftCheckPace::Worker) pace_ = DraftCheckPace::Slices;
#endif
    check_ = std::make_unique<FairnessCheck>(level, OptionsFor(std::move(shipped)));
}

// Defined here because the header only declares FairnessCheck and FairnessWorker, and unique_ptr
// needs the whole types to destroy them.
DraftCheck::~DraftCheck() = default;

bool DraftCheck::Step(double budgetSeconds) {
    if (done_) return true;
    if (check_) {
        bool finished = false;
        if (pace_ == DraftCheckPace::Steps) {
            // A budget of nothing is a single step.
            for (int i = 0; i < kDraftCheckStepsAFrame && !finished; ++i) finished = check_->Step(std::chrono::microseconds(0));
        } else {
            // Seconds become whole microseconds, 0.004 giving 4000; a negative budget counts as
            // zero, which still does one step.
            finished = check_->Step(std::chrono::microseconds(static_cast<int64_t>(std::max(0.0, budgetSeconds) * 1e6)));
        }
        if (!finished) return false;
        Take(check_->Report());
        check_.reset();
    } else {
#ifndef __EMSCRIPTEN__
        std::optional<FairnessReport> report = worker_->Poll();
        if (!report) return false;
        Take(*report);
        worker_.reset();
#endif
    }
    done_ = true;
    return true;
}

void DraftCheck::Take(const FairnessReport& r) {
    DraftCheckReport& out = report_;
    for (const FairnessProblem& p : r.problems) out.problems.push_back(p.Line());
    // The own flag counts too: a cancel may come when the report is already finished, and such a
    // report must not end up measured or shareable.
    out.cancelled = r.cancelled || cancelled_;
    out.measured = !out.cancelled && r.problems.empty() && r.strong.rounds > 0;
    out.strongWin = static_cast<float>(r.strong.win);
    out.strongDraw = static_cast<float>(r.strong.draw);
    out.randomWin = static_cast<float>(r.random.win);
    out.randomDraw = static_cast<float>(r.random.draw);
    if (out.measured) {
        // One margin is said for both figures, so the wider of the two is taken.
        const double margin = std::max(r.strong.winMargin, r.strong.drawMargin);
        out.rates.push_back(FairnessText{Word::FairStrong, {{"won", WholePercent(r.strong.win)}, {"n", WholePercent(r.strong.draw)}, {"of", WholePercent(margin)}}}
                                .Say(language_));
        out.rates.push_back(FairnessText{Word::FairRandom, {{"won", WholePercent(r.random.win)}, {"n", WholePercent(r.random.draw)}}}.Say(language_));
    }
    for (const FairnessMiss& m : r.misses) out.barsMissed.push_back(m.text.Say(language_));
    for (const FairnessText& a : r.advice) out.advice.push_back(a.Say(language_));
    out.nearCopy = r.nearCopy;
    out.nearestTitle = r.nearestTitle;
    out.shareable = r.shareable && !out.cancelled;
}

float DraftCheck::Progress() const {
    if (done_) return 1.0f;
    if (check_) return check_->Progress();
#ifndef __EMSCRIPTEN__
    if (worker_) return worker_->Progress();
#endif
    return 0.0f;
}

void DraftCheck::Cancel() {
    cancelled_ = true;
    if (check_) check_->Cancel();
#ifndef __EMSCRIPTEN__
    if (worker_) worker_->Cancel();
#endif
}

// A report not yet filled has shareable false, so nothing can be shared before the check has
// ended.
bool SharingAllowed(const DraftCheckReport& report) { return report.problems.empty() && report.shareable; }

std::vector<LevelError> SightProblems(const LevelData& level) {
    std::vector<LevelError> out;
    for (const CheckProblem& p : CheckBoard(level, /*titles=*/false)) out.push_back({p.file, p.field, p.message});
    return out;
}

}  // namespace lt
