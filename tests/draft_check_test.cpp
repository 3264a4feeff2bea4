// The editor's check of a player's level: whatever runs it (a worker thread, slices of a frame,
// a fixed number of steps a frame), a level that misses a bar cannot be shared and the report
// names the bar in the player's language; a near-copy of a shipped level cannot be shared; a
// cancelled check shares nothing; what the level check finds on the board rings at its field.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "levels/draft_check.h"
#include "levels/level_loader.h"

namespace lt {
namespace {

LevelData Fixture(const std::string& name) {
    LevelLoad load = LoadLevelFile(std::string(LOOPTRAIL_TEST_DATA_DIR) + "/fairness/" + name);
    EXPECT_FALSE(load.error) << load.error->Line();
    return load.level ? *load.level : LevelData{};
}

// The board seen in a mirror, as a player copying a shipped level would draw it.
LevelData Mirrored(LevelData level) {
    const auto flip = [](Vec3 p) { return Vec3{-p.x, p.y, p.z}; };
    for (LevelPath& path : level.paths) {
        for (Vec3& p : path.points) p = flip(p);
    }
    for (LevelSpot& s : level.spots) s.position = flip(s.position);
    for (LevelStar& s : level.stars) s.position = flip(s.position);
    for (Vec3& p : level.starPositions) p = flip(p);
    for (LevelJunction& j : level.junctions) {
        j.position = flip(j.position);
        for (LevelJunctionHead& h : j.heads) h.position = flip(h.position);
    }
    for (LevelHead& h : level.heads) {
        if (h.position) h.position = flip(*h.position);
    }
    level.key = "MyLevel1";
    level.file = "my-level.json";
    return level;
}

void RunToTheEnd(DraftCheck& check) {
    // Slices of a frame, or a look a frame at the worker, until the report is whole.
    for (int frame = 0; !check.Step(0.012); ++frame) {
        ASSERT_LT(frame, 100000) << "the check never ends";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(check.Progress(), 1.0f);
}

DraftCheckReport Finished(DraftCheck& check) {
    RunToTheEnd(check);
    return check.Report();
}

struct PaceCase {
    const char* name;
    DraftCheckPace pace;
    Language language;
};

class DraftCheckAt : public testing::TestWithParam<PaceCase> {};

TEST_P(DraftCheckAt, ALevelMissingABarCannotBeSharedAndTheReportNamesTheBar) {
    const PaceCase& c = GetParam();
    // The long loop's spot wins whenever it is free, and when the computer takes it first
    // every reply loses.
    DraftCheck check(Fixture("first-loop.json"), c.language, {}, c.pace);
    const DraftCheckReport r = Finished(check);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_TRUE(r.measured);
    EXPECT_FALSE(r.shareable);
    EXPECT_FALSE(SharingAllowed(r));
    ASSERT_EQ(r.barsMissed.size(), 2u);
    const std::string noReply = Say(c.language, Word::FairMissNoReply);
    EXPECT_EQ(r.barsMissed[0].substr(0, 12), noReply.substr(0, 12)) << r.barsMissed[0];
    EXPECT_EQ(r.barsMissed[0].find('{'), std::string::npos) << r.barsMissed[0];
    EXPECT_EQ(r.barsMissed[1], Say(c.language, Word::FairMissKeySpot));
    EXPECT_FALSE(r.advice.empty());
    // The rates, said as the player reads them.
    ASSERT_EQ(r.rates.size(), 2u);
    EXPECT_EQ(r.rates[0].find('{'), std::string::npos) << r.rates[0];
    EXPECT_NEAR(r.strongWin, 159.0 / 200.0, 0.08);
}

TEST_P(DraftCheckAt, AFairLevelCanBeShared) {
    const PaceCase& c = GetParam();
    DraftCheck check(Fixture("garden-gate.json"), c.language, {}, c.pace);
    const DraftCheckReport r = Finished(check);
    EXPECT_TRUE(r.measured);
    EXPECT_TRUE(r.barsMissed.empty()) << r.barsMissed.front();
    EXPECT_TRUE(SharingAllowed(r));
}

TEST_P(DraftCheckAt, ACancelledCheckSharesNothing) {
    const PaceCase& c = GetParam();
    DraftCheck check(Fixture("garden-gate.json"), c.language, {}, c.pace);
    check.Cancel();
    const DraftCheckReport r = Finished(check);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(check.Cancelled());
    EXPECT_FALSE(SharingAllowed(r));
}

INSTANTIATE_TEST_SUITE_P(Paces, DraftCheckAt,
                         testing::Values(PaceCase{"WorkerEnglish", DraftCheckPace::Worker, Language::English},
                                         PaceCase{"SlicesTurkish", DraftCheckPace::Slices, Language::Turkish},
                                         PaceCase{"StepsEnglish", DraftCheckPace::Steps, Language::English}),
                         [](const testing::TestParamInfo<PaceCase>& param) { return std::string(param.param.name); });

TEST(DraftCheck, ANearCopyOfAShippedLevelCannotBeShared) {
    const LevelData shipped = Fixture("toll-gate.json");
    for (const Language language : {Language::English, Language::Turkish}) {
        DraftCheck check(Mirrored(shipped), language, {&shipped});
        const DraftCheckReport r = Finished(check);
        EXPECT_TRUE(r.nearCopy);
        EXPECT_EQ(r.nearestTitle, shipped.title);
        EXPECT_FALSE(SharingAllowed(r));
        // The bar it misses names the shipped level.
        ASSERT_FALSE(r.barsMissed.empty());
        EXPECT_NE(r.barsMissed.back().find(shipped.title), std::string::npos) << r.barsMissed.back();
    }
    // Without the shipped levels to compare with, the same board is fair.
    DraftCheck alone(Mirrored(shipped), Language::English);
    EXPECT_TRUE(SharingAllowed(Finished(alone)));
}

TEST(DraftCheck, WhatTheLoaderOrTheLevelCheckFindsBarsSharing) {
    DraftCheckReport r;
    r.measured = true;
    r.shareable = true;
    EXPECT_TRUE(SharingAllowed(r));
    r.problems = {"spots[1].pos: too close to spots[2]"};
    EXPECT_FALSE(SharingAllowed(r));
    // Nothing measured is nothing passed.
    EXPECT_FALSE(SharingAllowed(DraftCheckReport{}));
}

TEST(SightProblems, ASpotTooNearAnotherRingsAtItsField) {
    LevelData level = Fixture("toll-gate.json");
    EXPECT_TRUE(SightProblems(level).empty());
    // The second spot set down beside the third.
    level.spots[1].position = level.spots[2].position + Vec3{0.05f, 0.0f, 0.0f};
    const std::vector<LevelError> seen = SightProblems(level);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().field.rfind("spots[", 0), 0u) << seen.front().field;
    EXPECT_FALSE(seen.front().message.empty());
}

}  // namespace
}  // namespace lt
