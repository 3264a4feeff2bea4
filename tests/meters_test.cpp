// The two progress meters: they glide to their targets after a won round, and the one
// that reaches the level's round count plays that side's fanfare.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/scoring_fixture.h"

namespace lt::testing {
namespace {

using MetersTest = LevelFixture;

// The stored counts 2 and 1 already fill the three rounds, so white's gain has to come out of
// black's meter and both glides run over the same second. The glide lasts from 0.5 s to 1.5 s
// after the round, and the checks fall at 0.45 s, 1.0 s and 1.55 s.
TEST_F(MetersTest, WinnersMeterWaitsHalfASecondThenGlidesAtOneUnitPerSecond) {
    prefs.SetInt(kLevelKey, 2);
    prefs.SetFloat("csb", 1.0f);
    LoadLevel();
    rig.sm->StartCheck(3);
    FinishRound(0.7f, 0.3f);  // w 2 → 3, b 1 → 0
    Seconds(0.45f);
    EXPECT_EQ(rig.procesSli->value, 2.0f);
    EXPECT_EQ(rig.blackSli->value, 1.0f);
    Seconds(0.55f);  // half a second into the glide, both meters at once
    // At one unit per second a frame moves a meter by kFrame, so the tolerance allows the glide to
    // start about a frame early or late.
    EXPECT_NEAR(rig.procesSli->value, 2.5f, 1.5f * kFrame);
    EXPECT_NEAR(rig.blackSli->value, 0.5f, 1.5f * kFrame);
    Seconds(0.55f);
    EXPECT_EQ(rig.procesSli->value, 3.0f) << "set exactly to the target";
    EXPECT_EQ(rig.blackSli->value, 0.0f);
}

// The parameter stored is white's count under kLevelKey and csb is black's. Both are set before
// the level loads, and the round then adds one to the winner.
struct FanfareCase {
    int rnd;
    int stored;
    float csb;
    bool whiteWins;
    const char* fanfare;  // "white", "black" or "" for none
};

// GoogleTest prints a parameter through this operator when a case fails; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& os, const FanfareCase& c) {
    return os << "rnd " << c.rnd << " stored " << c.stored << " csb " << c.csb << (c.whiteWins ? " white" : " black")
              << " wins";
}

// LevelFixture already brings the GoogleTest base class, so only the parameter interface is added
// here.
class MetersFanfareTest : public LevelFixture, public ::testing::WithParamInterface<FanfareCase> {};

TEST_P(MetersFanfareTest, PlaysOnlyWhenAMeterReachesTheRoundCount) {
    const FanfareCase c = GetParam();
    prefs.SetInt(kLevelKey, c.stored);
    prefs.SetFloat("csb", c.csb);
    LoadLevel();
    rig.sm->StartCheck(c.rnd);
    if (c.whiteWins) {
        FinishRound(0.7f, 0.3f);
    } else {
        FinishRound(0.3f, 0.7f);
    }
    // One second is the half-second wait plus half of a one-unit glide. The further 0.7 s ends at
    // 1.7 s, past the arrival at 1.5 s.
    Seconds(1.0f);
    EXPECT_TRUE(TraceTexts("fanfare").empty()) << "not before the meter arrives";
    Seconds(0.7f);
    // Held as a std::string so that the comparisons below look at the text and not at pointers.
    const std::string expected = c.fanfare;
    if (expected.empty()) {
        EXPECT_TRUE(TraceTexts("fanfare").empty());
        EXPECT_FALSE(rig.blinks[2]->IsPlaying());
        return;
    }
    EXPECT_EQ(TraceTexts("fanfare"), std::vector<std::string>{expected});
    // The third blink goes with either side's fanfare, while the first belongs to white and the
    // second to black.
    EXPECT_TRUE(rig.blinks[2]->IsPlaying());
    if (expected == "white") {
        EXPECT_EQ(rig.endSW->pitch, 0.6f);
        EXPECT_TRUE(Traced("sound", "endSW pitch 0.60 delay 0.30"));
        EXPECT_EQ(rig.ims[2]->fillAmount, 1.0f);
        EXPECT_TRUE(rig.blinks[0]->IsPlaying());
    } else {
        EXPECT_EQ(rig.endSB->pitch, 0.7f);
        EXPECT_TRUE(Traced("sound", "endSB pitch 0.70 delay 0.30"));
        EXPECT_EQ(rig.ims[3]->fillAmount, 1.0f);
        EXPECT_TRUE(rig.blinks[1]->IsPlaying());
    }
}

// A stored count above the round count starts white's meter at 0 again. With 3 stored, the round
// moves it from 0 to 1, which is short of a count of 2 but completes a count of 1.
INSTANTIATE_TEST_SUITE_P(Runs, MetersFanfareTest,
                         ::testing::Values(FanfareCase{1, 0, 0.0f, true, "white"},   // one-round level
                                           FanfareCase{1, 0, 0.0f, false, "black"},
                                           FanfareCase{3, 2, 1.0f, true, "white"},   // completes
                                           FanfareCase{3, 2, 1.0f, false, ""},       // b 1 → 2
                                           FanfareCase{3, 1, 1.0f, false, ""},
                                           FanfareCase{2, 1, 1.0f, false, "black"},  // lost
                                           FanfareCase{2, 3, 0.0f, true, ""},        // 3 → 4, w 0 → 1
                                           FanfareCase{1, 3, 0.0f, true, "white"}));  // completed again

TEST_F(MetersTest, LeavingDuringTheWaitOrTheFillSkipsTheFanfare) {
    // Leaving at 0.2 s falls within the half-second wait, and 0.8 s falls within the glide.
    for (const float leaveAt : {0.2f, 0.8f}) {
        prefs.SetInt(kLevelKey, 0);
        LoadLevel();
        rig.sm->StartCheck(1);
        FinishRound(0.7f, 0.3f);
        Seconds(leaveAt);
        rig.sm->LoadNext("NoSuchLevel");  // its 1.9 s wait outlasts the fill
        // Both passes are checked 1.7 s after the round, when the glide is over but the level has
        // not yet been left: the earliest departure is at 0.2 + 1.9 = 2.1 s.
        Seconds(1.7f - leaveAt);
        EXPECT_EQ(rig.procesSli->value, 1.0f) << "the meter still reaches its target";
        EXPECT_TRUE(TraceTexts("fanfare").empty()) << "left at " << leaveAt;
        EXPECT_FALSE(Traced("sound", "endSW pitch 0.60 delay 0.30"));
        EXPECT_FALSE(rig.blinks[2]->IsPlaying());
        engine.UnloadScene(kLevelScene);
        Frames(1);
    }
}

TEST_F(MetersTest, DrawMovesNoMeter) {
    prefs.SetInt(kLevelKey, 1);
    prefs.SetFloat("csb", 1.0f);
    LoadLevel();
    rig.sm->StartCheck(2);
    FinishRound(0.5f, 0.5f);
    // Two seconds would cover the wait and a whole unit of glide, so a meter that is merely late
    // cannot pass for one that stays.
    Seconds(2.0f);
    EXPECT_EQ(rig.procesSli->value, 1.0f);
    EXPECT_EQ(rig.blackSli->value, 1.0f);
}

TEST_F(MetersTest, AMeterBeyondItsTargetWhenTheWaitEndsIsSetToItAtOnce) {
    LoadLevel();
    rig.sm->StartCheck(3);
    FinishRound(0.7f, 0.3f);
    // Moved by hand during the wait, the meter stands above its target of 1. By 0.55 s a glide
    // could have covered only about 0.05, so the exact 1.0 shows a jump.
    rig.procesSli->value = 2.5f;
    Seconds(0.55f);
    EXPECT_EQ(rig.procesSli->value, 1.0f);
}

TEST_F(MetersTest, ASecondRoundContinuesFromTheStoredMeters) {
    // Two rounds of one run, the second in a fresh load of the level as the game does it.
    LoadLevel();
    rig.sm->StartCheck(2);
    FinishRound(0.3f, 0.7f);  // black 0 → 1
    Seconds(2.0f);
    engine.UnloadScene(kLevelScene);
    Frames(1);
    LoadLevel();
    EXPECT_EQ(rig.procesSli->value, 0.0f);
    EXPECT_EQ(rig.blackSli->value, 1.0f);
    rig.sm->StartCheck(2);
    FinishRound(0.7f, 0.3f);  // white 0 → 1; the meters were not full together: nothing drains
    Seconds(2.0f);
    EXPECT_EQ(rig.procesSli->value, 1.0f);
    EXPECT_EQ(rig.blackSli->value, 1.0f);
    // White's count is kept as an integer under the level's key and black's as a float under csb;
    // the second load took its meters from these.
    EXPECT_EQ(prefs.GetInt(kLevelKey), 1);
    EXPECT_EQ(prefs.GetFloat("csb"), 1.0f);
}

}  // namespace
}  // namespace lt::testing
