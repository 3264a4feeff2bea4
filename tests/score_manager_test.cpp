// The referee of a level: the area race, the round result, what it stores for the next
// round, the pools and the ways out of a level.
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <ostream>
#include <string>

#include "tests/scoring_fixture.h"

namespace lt::testing {
namespace {

using ScoreManagerTest = LevelFixture;

// --- the area race -------------------------------------------------------------------------

TEST_F(ScoreManagerTest, AreasGrowWithRunningLinesAndSharesNormaliseOnceTheyReachOne) {
    // With a rate of 0.3, two white lines and one black one, 60 frames make one second: white
    // gains 2 x 0.3 = 0.6 and black 0.3. Their total of 0.9 stays below 1, so this first half
    // checks the raw values.
    LoadLevel({.fillP = 0.3f});
    ScoreManager& sm = *rig.sm;
    sm.StartCheck(2);
    sm.wco = 2;
    sm.bco = 1;
    Frames(60);
    EXPECT_NEAR(sm.im, 0.6f, 1e-4f);
    EXPECT_NEAR(sm.imr, 0.3f, 1e-4f);
    // Below a total of 1 the images show the raw areas.
    EXPECT_NEAR(rig.ims[0]->fillAmount, 0.6f, 1e-4f);
    EXPECT_NEAR(rig.ims[1]->fillAmount, 0.3f, 1e-4f);
    // After the second second the areas are 1.2 and 0.6, a total of 1.8, so white's share becomes
    // 1.2 / 1.8 = 2/3 and the two images together fill exactly one.
    Frames(60);
    EXPECT_NEAR(rig.ims[0]->fillAmount, 2.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(rig.ims[0]->fillAmount + rig.ims[1]->fillAmount, 1.0f, 1e-5f);
}

// StartCheck is left out on purpose. One line at rate 1 for 30 frames of 1/60 s gives 0.5 of area,
// while the white image keeps the 0 the fixture gave it.
TEST_F(ScoreManagerTest, AreasGrowEvenBeforeTheRoundButSharesOnlyShowWhileItRuns) {
    LoadLevel({.fillP = 1.0f});
    rig.sm->wco = 1;
    Frames(30);
    EXPECT_NEAR(rig.sm->im, 0.5f, 1e-4f);
    EXPECT_EQ(rig.ims[0]->fillAmount, 0.0f);
}

// The preference is written before each load, and the level is built anew for each speed so that
// the second pass starts from an unscaled rate: 0.4 x 1.25 = 0.5 for state 1, and 0.4 unchanged
// for state 0.
TEST_F(ScoreManagerTest, SpeedTwoGrowsAreasAQuarterFaster) {
    for (const int speed : {0, 1}) {
        prefs.SetInt("SpeedState", speed);
        LoadLevel({.fillP = 0.4f});
        rig.sm->StartCheck(2);
        EXPECT_FLOAT_EQ(rig.sm->fillP, speed == 1 ? 0.5f : 0.4f) << "speed state " << speed;
        EXPECT_TRUE(rig.sm->started);
        EXPECT_EQ(engine.GetTime().targetFrameRate, 60);
        EXPECT_TRUE(rig.view->rendr) << "the camera starts feeding the trails";
    }
}

// Whatever rate a scene gives, the areas stay numbers and the round ends in shares of 0..1.
TEST_F(ScoreManagerTest, AreasThatWouldOverflowAFloatStillEndInShares) {
    const struct {
        const char* what;
        int wco, bco;
        const char* result;
    } cases[] = {
        {"white alone runs past the range", 2, 0, "white"},
        {"both run past the range", 2, 1, "draw"},
    };
    for (const auto& c : cases) {
        LoadLevel({.fillP = 3e38f});
        ScoreManager& sm = *rig.sm;
        sm.StartCheck(2);
        sm.wco = c.wco;
        sm.bco = c.bco;
        Frames(120);
        EXPECT_TRUE(std::isfinite(sm.im) && std::isfinite(sm.imr)) << c.what;
        // EndCheck does nothing while either counter is above zero, so both lines are stopped
        // first. The counters are set directly, not through FinishRound, because that would
        // overwrite the very areas under test.
        sm.wco = 0;
        sm.bco = 0;
        // The trace belongs to the engine, which lives through both cases, so the results add up.
        // Counting before the call shows that this round added exactly one.
        const size_t before = TraceTexts("result").size();
        sm.EndCheck();
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(std::isfinite(rig.ims[i]->fillAmount)) << c.what;
            EXPECT_GE(rig.ims[i]->fillAmount, 0.0f) << c.what;
        }
        EXPECT_NEAR(rig.ims[0]->fillAmount + rig.ims[1]->fillAmount, 1.0f, 1e-5f) << c.what;
        const auto results = TraceTexts("result");
        ASSERT_EQ(results.size(), before + 1) << c.what;
        // The first word of a result text names the outcome; what follows the space is not
        // compared.
        EXPECT_EQ(results.back().substr(0, results.back().find(' ')), c.result) << c.what;
    }
}

// --- the round result ----------------------------------------------------------------------

struct ResultCase {
    float im;
    float imr;
    const char* result;
};

// GoogleTest prints a parameter through this operator, so a failing case is named by its values
// instead of by raw bytes.
std::ostream& operator<<(std::ostream& os, const ResultCase& c) {
    return os << "im " << c.im << " imr " << c.imr << " -> " << c.result;
}

class ScoreManagerResultTest : public LevelFixture, public ::testing::WithParamInterface<ResultCase> {};

// Three rounds are needed and each side starts with one, so a win brings either side to 2 and the
// level is neither completed nor lost. That keeps the panels and stored values the same kind for
// every case, whichever side wins.
TEST_P(ScoreManagerResultTest, MarginDecidesTheRound) {
    const ResultCase c = GetParam();
    prefs.SetInt(kLevelKey, 1);
    prefs.SetFloat("csb", 1.0f);
    LoadLevel();
    rig.sm->StartCheck(3);
    FinishRound(c.im, c.imr);
    const auto results = TraceTexts("result");
    // This has to be an assertion that ends the test: the next line reads the first result and
    // would be out of bounds on an empty list.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].substr(0, results[0].find(' ')), c.result);
    EXPECT_FALSE(rig.sm->started);
    EXPECT_EQ(engine.GetTime().targetFrameRate, 30);
    EXPECT_EQ(prefs.GetInt("RoundT"), 1) << "every decided round counts";
    EXPECT_TRUE(rig.items[4]->ActiveSelf()) << "no round here completes or loses the level";

    // A std::string makes the comparisons below compare the text; two char pointers would compare
    // addresses.
    const std::string result = c.result;
    if (result == "draw") {
        for (Image* im : rig.ims) EXPECT_EQ(im->fillAmount, 0.5f);
        EXPECT_TRUE(rig.blinks[0]->IsPlaying());
        EXPECT_TRUE(rig.blinks[1]->IsPlaying());
        EXPECT_EQ(prefs.GetInt(kLevelKey), 1) << "a draw stores nothing";
        // The values this test put into the preferences itself do not show up under this kind, so
        // the list holds just what the round wrote.
        EXPECT_EQ(TraceTexts("store"), std::vector<std::string>{"RoundT=1"});
        EXPECT_TRUE(Traced("sound", "draw pitch 1.00 delay 0.30"));
    } else if (result == "white") {
        // The winner's result image, index 2 for white and 3 for black, has to repeat the share
        // shown by its race image at index 0 or 1.
        EXPECT_FLOAT_EQ(rig.ims[2]->fillAmount, rig.ims[0]->fillAmount);
        EXPECT_TRUE(rig.blinks[0]->IsPlaying());
        EXPECT_EQ(rig.endSW->pitch, 0.8f);
        EXPECT_EQ(prefs.GetInt(kLevelKey), 2);
        EXPECT_EQ(prefs.GetInt("RRow"), 1);
    } else {
        EXPECT_FLOAT_EQ(rig.ims[3]->fillAmount, rig.ims[1]->fillAmount);
        EXPECT_TRUE(rig.blinks[1]->IsPlaying());
        EXPECT_EQ(rig.endSB->pitch, 0.8f);
        EXPECT_EQ(prefs.GetFloat("csb"), 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, ScoreManagerResultTest,
                         ::testing::Values(ResultCase{0.505f, 0.495f, "draw"},  // 0.01 apart
                                           ResultCase{0.51f, 0.49f, "white"},
                                           ResultCase{0.49f, 0.51f, "black"},
                                           ResultCase{0.0f, 0.0f, "draw"},  // nobody gathered area
                                           ResultCase{0.3f, 0.2f, "white"},  // raw total below 1
                                           ResultCase{6.0f, 14.0f, "black"}));

TEST_F(ScoreManagerTest, EndCheckActsOnlyOnceAndOnlyWhenNoLineRuns) {
    LoadLevel();
    ScoreManager& sm = *rig.sm;
    // White is clearly ahead here, so the missing round is the one thing that can hold back a
    // result.
    sm.im = 0.8f;
    sm.EndCheck();  // no round yet
    EXPECT_TRUE(TraceTexts("result").empty());

    sm.StartCheck(2);
    // Each counter is raised alone, because a check that looked at one colour only would pass with
    // the other.
    for (const auto& [w, b] : {std::pair{1, 0}, std::pair{0, 1}}) {
        sm.wco = w;
        sm.bco = b;
        sm.EndCheck();
        EXPECT_TRUE(sm.started);
        EXPECT_TRUE(TraceTexts("result").empty());
    }
    FinishRound(0.8f, 0.1f);
    // This would be a black win if it were accepted. The progress of 1 checked below shows that
    // the first call, white's win, is the one that was kept.
    FinishRound(0.1f, 0.8f);
    EXPECT_EQ(TraceTexts("result").size(), 1u);
    EXPECT_EQ(prefs.GetInt("RoundT"), 1);
    EXPECT_EQ(prefs.GetInt(kLevelKey), 1);
}

// --- what a white win stores ---------------------------------------------------------------

struct CompletionCase {
    // Stored progress below 3 counts the rounds won in a level not completed yet; 3 means
    // completed, and anything above it is 3 plus the rounds won in the present run. So 4 is a
    // completed level with one round won again.
    int rnd;
    int stored;
    bool multi;
    int storedAfter;
    bool completes;  // level-complete panel (single player) / fanfare
    int compl_;      // first completions counted
};

std::ostream& operator<<(std::ostream& os, const CompletionCase& c) {
    return os << "rnd " << c.rnd << " stored " << c.stored << (c.multi ? " two players" : " one player");
}

class ScoreManagerWhiteWinTest : public LevelFixture, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(ScoreManagerWhiteWinTest, StoresTheProgressValueAndShowsThePanel) {
    const CompletionCase c = GetParam();
    // The preferences are filled before the level loads, since the score manager takes up its
    // progress and the player mode there.
    prefs.SetInt(kLevelKey, c.stored);
    prefs.SetInt("Multi", c.multi ? 1 : 0);
    LoadLevel();
    EXPECT_EQ(rig.sm->multi, c.multi);
    rig.sm->StartCheck(c.rnd);
    FinishRound(0.7f, 0.3f);
    EXPECT_EQ(prefs.GetInt(kLevelKey), c.storedAfter);
    EXPECT_EQ(prefs.GetInt("Compl"), c.compl_);
    EXPECT_EQ(rig.sm->LastAnim(), c.completes);
    // A completing win with two players still runs the fanfare but ends on the round-over panel,
    // so exactly one of items 1 and 4 is active in every case.
    const bool panel = c.completes && !c.multi;
    EXPECT_EQ(rig.items[1]->ActiveSelf(), panel);
    EXPECT_EQ(rig.items[4]->ActiveSelf(), !panel);
    EXPECT_EQ(Traced("call", "DemoScriptDraw.EndFlow"), c.completes);
    EXPECT_EQ(prefs.GetInt("RRow"), 1) << "the streak counts in either mode";
}

// With two rounds needed, 1 stored plus this win makes 2, which completes the level and stores 3.
// From 4 the run counts 4 - 3 = 1, so the win also reaches 2 and the value falls back to 3,
// without counting another first completion. With two players an uncompleted level returns to 0
// instead of 3.
INSTANTIATE_TEST_SUITE_P(
    Levels, ScoreManagerWhiteWinTest,
    ::testing::Values(CompletionCase{2, 0, false, 1, false, 0},  // first win of a run
                      CompletionCase{2, 1, false, 3, true, 1},   // first completion
                      CompletionCase{2, 1, true, 0, true, 0},    // two players: no completion stored
                      CompletionCase{2, 3, false, 4, false, 0},  // completed level, run goes on
                      CompletionCase{2, 4, false, 3, true, 0},   // completed again, not counted
                      CompletionCase{2, 4, true, 3, true, 0},
                      CompletionCase{1, 3, false, 3, true, 0},   // one-round level: every win completes
                      CompletionCase{1, 0, false, 3, true, 1},
                      CompletionCase{3, 2, false, 3, true, 1}));

// White has 2 and black 1 of the 3 rounds needed, so the meters are full together and this win
// both completes the level and empties black's. The whole list is compared, so a write that is
// added, dropped or moved fails here.
TEST_F(ScoreManagerTest, OrderOfStoredWritesOnACompletingWinThatDrainsBlack) {
    prefs.SetInt(kLevelKey, 2);
    prefs.SetFloat("csb", 1.0f);
    LoadLevel();
    rig.sm->StartCheck(3);
    FinishRound(0.7f, 0.3f);
    EXPECT_EQ(TraceTexts("store"),
              (std::vector<std::string>{"RoundT=1", "Compl=1", std::string(kLevelKey) + "=3", "csb=0.0", "RRow=1"}));
}

// Counters stored at their largest value stay there: "RoundT" never goes backwards.
TEST_F(ScoreManagerTest, CountersAtTheirLargestStayThere) {
    // One more on top of INT32_MAX would overflow a signed int, which is undefined behaviour in
    // C++. All three values a white win raises start at that limit.
    prefs.SetInt("RoundT", INT32_MAX);
    prefs.SetInt("RRow", INT32_MAX);
    prefs.SetInt(kLevelKey, INT32_MAX);
    LoadLevel();
    rig.sm->StartCheck(3);
    FinishRound(0.8f, 0.2f);
    EXPECT_EQ(prefs.GetInt("RoundT"), INT32_MAX);
    EXPECT_EQ(prefs.GetInt("RRow"), INT32_MAX);
    // The exact value is left open; what counts is that it did not wrap to something below 3,
    // which would read as a level not completed.
    EXPECT_GT(prefs.GetInt(kLevelKey), 2) << "still completed";
}

TEST_F(ScoreManagerTest, WinWithoutFullMetersLeavesBlacksMeterUnstored) {
    // One round each makes 2 of the 3 needed, so the meters are not full and black's value must be
    // left alone.
    prefs.SetInt(kLevelKey, 1);
    prefs.SetFloat("csb", 1.0f);
    LoadLevel();
    rig.sm->StartCheck(3);
    FinishRound(0.7f, 0.3f);
    EXPECT_EQ(rig.sm->Prsv(), 2.0f);
    EXPECT_EQ(rig.sm->Prsl(), 0.0f);
    // rfind with position 0 can match only at the start of the text, so this rejects every write
    // whose key begins with csb.
    for (const std::string& s : TraceTexts("store")) EXPECT_NE(s.rfind("csb", 0), 0u) << s;
    // The sliders move over time. Three seconds, 180 frames, let white's go from 1 to 2, while
    // black's has to stay where it was.
    Seconds(3.0f);
    EXPECT_EQ(rig.blackSli->value, 1.0f);
    EXPECT_EQ(rig.procesSli->value, 2.0f);
}

// --- what a black win stores ---------------------------------------------------------------

struct BlackWinCase {
    // The rounds needed, white's stored progress and black's stored count go in; the next fields
    // are what must be stored afterwards. The meter values are kept apart because they can differ
    // from the stored ones: a lost level stores 0 for black while its meter still shows the
    // winning 2.
    int rnd;
    int stored;
    float csb;
    int storedAfter;
    float csbAfter;
    float whiteMeter;  // after the meters have moved
    float blackMeter;
    bool lost;
};

std::ostream& operator<<(std::ostream& os, const BlackWinCase& c) {
    return os << "rnd " << c.rnd << " stored " << c.stored << " csb " << c.csb;
}

class ScoreManagerBlackWinTest : public LevelFixture, public ::testing::WithParamInterface<BlackWinCase> {};

TEST_P(ScoreManagerBlackWinTest, FillsBlackAndDrainsWhiteWhenTheMetersWereFull) {
    const BlackWinCase c = GetParam();
    prefs.SetInt(kLevelKey, c.stored);
    prefs.SetFloat("csb", c.csb);
    // A streak of 7 makes the reset visible; starting from 0, a black win that forgot to clear it
    // would still pass.
    prefs.SetInt("RRow", 7);
    LoadLevel();
    rig.sm->StartCheck(c.rnd);
    FinishRound(0.2f, 0.8f);
    EXPECT_EQ(prefs.GetInt(kLevelKey), c.storedAfter);
    EXPECT_EQ(prefs.GetFloat("csb"), c.csbAfter);
    EXPECT_EQ(prefs.GetInt("RRow"), 0);
    // Losing the level runs the same end flow as completing it, while a black win that leaves the
    // level open must not.
    EXPECT_EQ(Traced("call", "DemoScriptDraw.EndFlow"), c.lost);
    EXPECT_TRUE(rig.items[4]->ActiveSelf());
    Seconds(3.0f);
    EXPECT_EQ(rig.procesSli->value, c.whiteMeter);
    EXPECT_EQ(rig.blackSli->value, c.blackMeter);
}

// In the third case white's 2 and black's 1 fill the 3 places, so black rises to 2 by taking one
// from white, which falls to 1. In the second case 1 and 1 leave a place free and white keeps its
// round. In the first, black's 1 + 1 reaches the 2 rounds needed, so both stored values are
// cleared. A level stored as 4 falls back to 3, never below it.
INSTANTIATE_TEST_SUITE_P(
    Levels, ScoreManagerBlackWinTest,
    ::testing::Values(BlackWinCase{2, 1, 1.0f, 0, 0.0f, 0.0f, 2.0f, true},   // full together: lost
                      BlackWinCase{3, 1, 1.0f, 1, 2.0f, 1.0f, 2.0f, false},  // not full: nothing drains
                      BlackWinCase{3, 2, 1.0f, 1, 2.0f, 1.0f, 2.0f, false},  // full: white gives one back
                      BlackWinCase{1, 0, 0.0f, 0, 0.0f, 0.0f, 1.0f, true},   // one-round level lost
                      BlackWinCase{2, 4, 1.0f, 3, 0.0f, 0.0f, 2.0f, true},   // completed level keeps 3
                      BlackWinCase{3, 3, 0.0f, 3, 1.0f, 0.0f, 1.0f, false},
                      // A single-placement level (no round count) completed before, entered
                      // anew: the black win must not take the completion away.
                      BlackWinCase{0, 3, 0.0f, 3, 1.0f, 0.0f, 1.0f, false}));

// --- level start ---------------------------------------------------------------------------

struct EntryCase {
    // A value of 1 marks a fresh entry into the level, 0 a further round of the same run. cstv is
    // the progress the score manager should hold after its first frame, which may differ from the
    // stored one.
    int from;
    int stored;
    float csb;
    int cstv;
    float whiteMeter;
    float blackMeter;
};

std::ostream& operator<<(std::ostream& os, const EntryCase& c) {
    return os << "From " << c.from << " stored " << c.stored << " csb " << c.csb;
}

class ScoreManagerStartTest : public LevelFixture, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ScoreManagerStartTest, RestoresTheRunOrStartsANewOne) {
    const EntryCase c = GetParam();
    prefs.SetInt("From", c.from);
    prefs.SetInt(kLevelKey, c.stored);
    prefs.SetFloat("csb", c.csb);
    LoadLevel();
    EXPECT_EQ(ScoreManager::sm, rig.sm);
    EXPECT_EQ(rig.sm->cstv, c.cstv);
    EXPECT_EQ(rig.procesSli->value, c.whiteMeter);
    EXPECT_EQ(rig.blackSli->value, c.blackMeter);
    // The mark is used up at the start. If it stayed at 1, the next round would count as a fresh
    // entry and drop the run.
    EXPECT_EQ(prefs.GetInt("From"), 0);
    // For a fresh entry with 5 stored, the manager works with 3 while the preference still says 5;
    // the reduced value is not written back here.
    EXPECT_EQ(prefs.GetInt(kLevelKey), c.stored) << "level start stores no progress";
    EXPECT_EQ(rig.items[2]->GetComponent<AnimationPlayer>()->IsPlaying(), c.from == 1);
}

// A fresh entry turns 2 into 0 and 5 into 3, and empties black's meter too. A further round keeps
// the value, and white's meter shows the rounds of the run: 4 gives 4 - 3 = 1 and 3 gives 0.
INSTANTIATE_TEST_SUITE_P(Entries, ScoreManagerStartTest,
                         ::testing::Values(EntryCase{1, 2, 1.0f, 0, 0.0f, 0.0f},  // partial run dropped
                                           EntryCase{1, 5, 1.0f, 3, 0.0f, 0.0f},  // completion survives
                                           EntryCase{1, 0, 0.0f, 0, 0.0f, 0.0f},
                                           EntryCase{0, 1, 1.0f, 1, 1.0f, 1.0f},  // a further round
                                           EntryCase{0, 4, 1.0f, 4, 1.0f, 1.0f},
                                           EntryCase{0, 3, 0.0f, 3, 0.0f, 0.0f}));

TEST_F(ScoreManagerTest, FindsTheBootScenesAdManagerOrLogsThatThereIsNone) {
    LoadLevel();
    EXPECT_EQ(rig.sm->AdManager(), nullptr);
    EXPECT_TRUE(Logged("NoADm"));

    // The log outlives the first load, so it is emptied before the second one. The level has to be
    // loaded again because the manager looks for the ad manager as it starts.
    Log::Clear();
    AddBootScene();
    LoadLevel();
    EXPECT_EQ(rig.sm->AdManager(), adManager);
    EXPECT_TRUE(Logged("YesADm"));
}

TEST_F(ScoreManagerTest, SinglePlayerCompletionShowsTheAdTwoSecondsLater) {
    AdMngr& ads = AddBootScene();
    for (const int noAds : {0, 1}) {
        // Both passes share one log and one store: without these resets the second pass would find
        // the first one's ad line, and the level would already be completed.
        Log::Clear();
        prefs.SetInt(kLevelKey, 0);
        ads.raInt = noAds;
        LoadLevel({.Ads = 1});
        rig.sm->StartCheck(1);
        FinishRound(0.7f, 0.3f);
        EXPECT_FALSE(rig.items[1]->ActiveSelf());
        // 1.9 s and then 0.2 s more put the checks at 114 and 126 frames, on either side of the
        // two-second wait. The panel appears at its end in both passes; raInt decides only whether
        // the ad comes with it.
        Seconds(1.9f);
        EXPECT_FALSE(rig.items[1]->ActiveSelf());
        Seconds(0.2f);
        EXPECT_TRUE(rig.items[1]->ActiveSelf());
        EXPECT_EQ(Logged("AD"), noAds == 0) << "raInt " << noAds;
    }
}

TEST_F(ScoreManagerTest, TwoPlayerCompletionShowsNoAd) {
    AddBootScene();
    prefs.SetInt("Multi", 1);
    LoadLevel({.Ads = 1});
    rig.sm->StartCheck(1);
    FinishRound(0.7f, 0.3f);
    // Half a second beyond the ad's wait, so a call that was only late would be noticed too.
    Seconds(2.5f);
    EXPECT_FALSE(Logged("AD"));
    EXPECT_FALSE(rig.items[1]->ActiveSelf());
    EXPECT_TRUE(rig.items[4]->ActiveSelf());
}

TEST_F(ScoreManagerTest, CompletionWithoutAnAdManagerShowsThePanelAtOnce) {
    // Ads are switched on but no boot scene was loaded, so there is nothing to wait for and no
    // frame is run before the check.
    LoadLevel({.Ads = 1});
    rig.sm->StartCheck(1);
    FinishRound(0.7f, 0.3f);
    EXPECT_TRUE(rig.items[1]->ActiveSelf());
}

// --- pools ---------------------------------------------------------------------------------

TEST_F(ScoreManagerTest, PoolsHandOutInactiveObjectsAndGrowWhenAllAreInUse) {
    LoadLevel({.pooledAmount = 2});
    ScoreManager& sm = *rig.sm;
    ASSERT_EQ(sm.pooledObjects.size(), 2u);
    ASSERT_EQ(sm.pooledObjectsb.size(), 2u);
    for (GameObject* o : sm.pooledObjects) {
        EXPECT_FALSE(o->ActiveSelf());
        EXPECT_EQ(o->tag, "PoolA");
    }
    EXPECT_EQ(sm.pooledObjectsb[0]->tag, "PoolB");

    GameObject* first = sm.GetPooledObject();
    EXPECT_EQ(first, sm.pooledObjects[0]);
    // An object counts as free until its taker activates it, so two requests in a row without
    // activation return the same one.
    EXPECT_EQ(sm.GetPooledObject(), first) << "handing out does not activate";
    first->SetActive(true);
    EXPECT_EQ(sm.GetPooledObject(), sm.pooledObjects[1]);
    sm.pooledObjects[1]->SetActive(true);
    // With both objects active the pool has to add a third. Unlike the ones made at the start, it
    // arrives already active, so a caller may not assume that what it gets is inactive.
    GameObject* grown = sm.GetPooledObject();
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(sm.pooledObjects.size(), 3u);
    EXPECT_TRUE(grown->ActiveSelf());
    EXPECT_EQ(grown->tag, "PoolA");
    // The second pool still offers its first object: using up one pool does not touch the other.
    EXPECT_EQ(sm.GetPooledObjectB(), sm.pooledObjectsb[0]);
}

TEST_F(ScoreManagerTest, NoPoolsWithoutAnAmount) {
    LoadLevel({.pooledAmount = 0});
    EXPECT_TRUE(rig.sm->pooledObjects.empty());
    EXPECT_TRUE(rig.sm->pooledObjectsb.empty());
}

// --- ways out ------------------------------------------------------------------------------

class ScoreManagerExitTest : public LevelFixture {
protected:
    // The boot scene goes first, so that a scene remains when the level is unloaded. The two
    // destinations hold one object each, enough to tell that they were loaded.
    void SetUp() override {
        AddBootScene();
        engine.RegisterScene("MenuLvls", [](Scene& s) { s.CreateObject("LevelMenu"); });
        engine.RegisterScene("LevelT2", [](Scene& s) { s.CreateObject("NextLevel"); });
    }
    bool Loaded(const char* name) const { return engine.FindScene(name) != nullptr; }
};

TEST_F(ScoreManagerExitTest, LeavingForTheMenuStopsTheRoundAndSwapsScenesAfterFourTenths) {
    LoadLevel();
    rig.sm->StartCheck(2);
    // A line is still running, which would hold back EndCheck; leaving has to stop the round all
    // the same.
    rig.sm->wco = 1;
    rig.sm->LoadScene("MenuLvls");
    EXPECT_FALSE(rig.sm->started);
    EXPECT_TRUE(rig.sm->Stp());
    EXPECT_TRUE(rig.view->res);
    EXPECT_TRUE(rig.items[0]->ActiveSelf());
    Image* cover = rig.items[0]->GetComponent<Image>();
    EXPECT_TRUE(cover->picture.empty());
    EXPECT_EQ(cover->color, Color::FromBytes(225, 225, 225, 255));
    // The intro was created after six siblings under the canvas, so index 0 shows that leaving
    // moved it to the front of the list.
    EXPECT_EQ(rig.items[2]->GetTransform().SiblingIndex(), 0);

    // 21 frames, then 6 more, check at 0.35 s and 0.45 s, around the 0.4 s wait. The old level may
    // take a little longer to go, hence the two extra frames before it is looked for.
    Seconds(0.35f);
    EXPECT_FALSE(Loaded("MenuLvls"));
    Seconds(0.1f);
    EXPECT_TRUE(Loaded("MenuLvls"));
    Frames(2);
    EXPECT_FALSE(Loaded(kLevelScene));
    EXPECT_EQ(engine.ActiveScene()->Name(), "MenuLvls");
    EXPECT_TRUE(Loaded("LogoFadeR"));
    EXPECT_EQ(ScoreManager::sm, nullptr) << "nothing may reach the unloaded score manager";
}

TEST_F(ScoreManagerExitTest, RestartKeepsTheCoverAsMadeAndReloadsTheLevelWithItsRun) {
    prefs.SetInt(kLevelKey, 1);
    LoadLevel();
    // Kept for comparing addresses only. Once the restart has replaced the scene, the object
    // behind it is gone and the pointer must not be followed.
    ScoreManager* first = rig.sm;
    first->StartCheck(3);
    FinishRound(0.7f, 0.3f);  // stores 2
    first->LoadScene("RestartLvl");
    Image* cover = rig.items[0]->GetComponent<Image>();
    EXPECT_EQ(cover->picture, "cover");
    Seconds(0.5f);
    ASSERT_NE(ScoreManager::sm, nullptr);
    EXPECT_NE(ScoreManager::sm, first);
    EXPECT_EQ(engine.SceneCount(), 2) << "the boot scene and the new round";
    EXPECT_EQ(engine.ActiveScene()->Name(), kLevelScene);
    EXPECT_EQ(ScoreManager::sm->cstv, 2) << "the run goes on";
    // The new round fits its background to its own camera, not to the zoomed-in old one.
    EXPECT_FLOAT_EQ(rig.bgr->GetTransform().localScale.y, 2.5f);
}

TEST_F(ScoreManagerExitTest, BackKeyLeavesThenQuitsOnASecondPress) {
    LoadLevel();
    rig.sm->StartCheck(2);
    engine.GetInput().backDown = true;
    Frames(1);
    EXPECT_FALSE(rig.sm->started);
    EXPECT_TRUE(rig.items[0]->ActiveSelf());
    EXPECT_FALSE(engine.QuitRequested());
    // Five frames are less than a tenth of a second, so the second press falls inside the 0.4 s
    // wait, while the level is still there to receive it.
    Frames(5);
    engine.GetInput().backDown = true;
    Frames(1);
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(ScoreManagerExitTest, BackKeyDuringTheNextLevelWaitGoesToTheMenu) {
    LoadLevel();
    rig.sm->LoadNext("LevelT2");
    EXPECT_EQ(prefs.GetInt("From"), 1);
    EXPECT_TRUE(rig.items[3]->ActiveSelf());
    EXPECT_FALSE(rig.blinks[2]->Enabled());
    // The next level is due after about 1.9 s. The key comes at 1 s, the menu 0.4 s later, and the
    // last second of waiting runs past the time at which the next level would have loaded.
    Seconds(1.0f);
    engine.GetInput().backDown = true;
    Frames(1);
    Seconds(0.45f);
    EXPECT_TRUE(Loaded("MenuLvls"));
    Seconds(1.0f);
    EXPECT_FALSE(Loaded("LevelT2")) << "the next-level call was cancelled";
    EXPECT_EQ(prefs.GetInt("From"), 1);
}

TEST_F(ScoreManagerExitTest, LeavingCancelsTheAdStillToCome) {
    prefs.SetInt(kLevelKey, 0);
    LoadLevel({.Ads = 1});
    rig.sm->StartCheck(1);
    FinishRound(0.7f, 0.3f);
    // Leaving at 1.8 s and checking at 2.1 s passes the ad's two seconds but not the 0.4 s until
    // the level is swapped. The ad must therefore be cancelled by leaving itself, not by the
    // unloading of the level.
    Seconds(1.8f);
    rig.sm->LoadScene("MenuLvls");
    Seconds(0.3f);
    EXPECT_FALSE(Logged("AD"));
    EXPECT_FALSE(rig.items[1]->ActiveSelf());
}

TEST_F(ScoreManagerExitTest, NextLevelAndNextPack) {
    LoadLevel();
    rig.sm->LoadNext("LevelT2");
    // 1.85 s and 1.95 s bracket the wait for the next level; for the next pack below, 2.15 s and
    // 2.25 s bracket a wait that is longer by 0.3 s.
    Seconds(1.85f);
    EXPECT_FALSE(Loaded("LevelT2"));
    Seconds(0.1f);
    EXPECT_TRUE(Loaded("LevelT2"));

    engine.UnloadScene("LevelT2");
    LoadLevel();
    // Operations called by name take their argument as text, so the pack number arrives as "2" and
    // must be stored as a number.
    EXPECT_TRUE(rig.sm->CallOperation("LoadNextPack", "2"));
    EXPECT_EQ(prefs.GetInt("s"), 2);
    EXPECT_EQ(rig.items[0]->GetComponent<Image>()->color, Color::FromBytes(225, 225, 225, 255));
    Seconds(2.15f);
    EXPECT_FALSE(Loaded("MenuLvls"));
    Seconds(0.1f);
    EXPECT_TRUE(Loaded("MenuLvls"));
}

TEST_F(ScoreManagerExitTest, ButtonsReachTheExitsByName) {
    LoadLevel();
    for (const char* op : {"MenuLvls", "RestartLvl", "ClearT", "ShowAdNxt", "LoadScene", "LoadNext", "LoadNextPack"}) {
        EXPECT_TRUE(rig.sm->HasOperation(op)) << op;
    }
    // The return value tells only that the name is bound. That the text was refused shows in the
    // two checks below: no pack was stored and no exit was begun.
    EXPECT_TRUE(rig.sm->CallOperation("LoadNextPack", "two"));  // bound, but refuses the text
    EXPECT_EQ(prefs.GetInt("s"), 0);
    EXPECT_FALSE(rig.sm->Stp());
}

TEST_F(ScoreManagerTest, AMissingMenuSceneIsLoggedAndTheLevelStays) {
    LoadLevel();
    // This fixture registers no menu scene, so the load fails when the 0.4 s wait is over; 0.6 s
    // leaves time for that.
    rig.sm->LoadScene("MenuLvls");
    Seconds(0.6f);
    EXPECT_TRUE(Logged("No scene named \"MenuLvls\" to load"));
    EXPECT_NE(engine.FindScene(kLevelScene), nullptr);
    EXPECT_EQ(ScoreManager::sm, rig.sm);
}

}  // namespace
}  // namespace lt::testing
