// The tutorials on the game's first levels (fixed copies), and on the shipped ones in the
// whole game, driven through their continue control on the engine's clock: when they come,
// what each step shows, what they put back, the sound, and the taps they keep off the board.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/looptrail_args.h"
#include "app/offscreen.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "levels/level_view.h"
#include "levels/menu_order.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/palette.h"
#include "round/turn_based_place.h"
#include "scoring/score_manager.h"
#include "tests/test_levels.h"
#include "tutorials/stage_tutorial.h"
#include "tutorials/tutorial.h"

namespace lt {
namespace {

// Plays the tutorials on an engine stepped by hand, with saved values and sound mixer held in
// memory, and checks what they show and what they leave behind. A fixture test stores its starting
// values, enters a level, then moves the clock in frames or through taps, and reads the scene's
// objects between steps. The order matters: values must be stored before the level is entered, and
// the look-up helpers see the active scene alone. The last two tests run the whole game offscreen
// from a timed script and judge the report it returns.
constexpr float kFrame = 1.0f / 60.0f;

// Each test gets its own engine, mixer and store, so nothing saved or muted by one test reaches
// the next. The fixed seed keeps runs alike. Derived fixtures add a parameter or a shared opening
// on top of this.
class TutorialsTest : public ::testing::Test {
protected:
    TutorialsTest() {
        EngineConfig config;
        config.seed = 3;
        config.prefs = &prefs;
        config.mixer = &mixer;
        engine = std::make_unique<Engine>(config);
        DefineGameLayers(*engine);
        std::vector<LevelData> levels;
        for (const char* f : {"lvl11.json", "lvl12.json", "lvl13.json"}) {
            levels.push_back(*LoadLevelFile(FixtureLevelDir() + "/" + f).level);
        }
        RegisterLevelScenes(*engine, levels, {});
        // The scene's body is empty because no test here reads anything from it; registering it
        // just makes the name known to the engine.
        engine->RegisterScene("MenuLvls", [](Scene&) {});
    }

    // Loads the scene and makes it the active one within the call, with no frame run by this
    // helper. Find and Object search the active scene, so they belong after this call.
    void Enter(const char* scene) { engine->SetActiveScene(*engine->LoadSceneNow(scene)); }

    double Now() const { return engine->GetTime().time; }

    // Runs whole frames until the span has passed, so it can overshoot by part of a frame: 0.05 s
    // at the default frame takes three, while 0.55 s at a frame of 0.1 s would take six. The tiny
    // 1e-9 keeps a rounding error in the summed time from costing one more frame.
    void RunFor(double seconds, float frame = kFrame) {
        const double end = Now() + seconds;
        while (Now() + 1e-9 < end) engine->Step(frame);
    }

    // Gives the first component of the type in the scene's own object order, or null when no
    // object has one. Tests that dereference the result at once count on the level holding such a
    // component.
    template <class T>
    T* Find() const {
        for (const auto& o : engine->ActiveScene()->Objects()) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    GameObject* Object(const char* name) const { return engine->ActiveScene()->FindObject(name); }

    // A press needs a frame with the finger down and another after it is lifted, so a tap moves
    // the clock on by two frames, about 0.033 s. Tests with tight timing have to count that in.
    void Tap(Vec2 screen) {
        engine->GetInput().Press(screen);
        engine->Step(kFrame);
        engine->GetInput().Release();
        engine->Step(kFrame);
    }

    // A finger on the continue control, where it is on the screen, shown or not.
    void PressContinue() {
        // The place is worked out from the button's transform and size, not from whether it is
        // active. That lets tests press where a hidden control would be and check that nothing
        // happens.
        const Button* b = Object("Continue")->GetComponent<Button>();
        Tap(ScreenRectOf(b->GetTransform(), b->size, engine->ScreenSize()).center);
    }

    bool ContinueShown() const { return Object("Continue")->ActiveInHierarchy(); }

    // Runs until the continue control is up, for at most a few seconds.
    void UntilContinue() {
        // The limit is 600 frames, 10 s of engine time, so a control that never comes fails the
        // test instead of hanging it. The assertion leaves this helper only; the calling test goes
        // on unless it checks for itself.
        for (int i = 0; i < 600 && !ContinueShown(); ++i) engine->Step(kFrame);
        ASSERT_TRUE(ContinueShown());
    }

    // Looks for the tutorial's own reason among those that hold the sound off. The mixer's volume
    // is checked separately, since other reasons can silence it too.
    bool Hushed() const { return engine->GetSilence().Holds("tutorial"); }

    Image* ImageOf(const char* name) const { return Object(name)->GetComponent<Image>(); }
    Slider* MeterOf(const char* name) const { return Object(name)->GetComponent<Slider>(); }
    const std::string& TextOf(const char* name) const { return Object(name)->GetComponent<Text>()->text; }

    Vec2 SpotOnScreen(Vec2 world) const { return engine->MainCamera()->WorldToScreen(world); }

    // The engine is given pointers to the store and the mixer. Members are destroyed in reverse
    // order, so declaring both before the engine keeps them alive until it is gone.
    PrefStore prefs;
    Mixer mixer;
    std::unique_ptr<Engine> engine;
};

// --- when the first level's tutorial comes -------------------------------------------------

TEST_F(TutorialsTest, TheFirstLevelReadsFromBeforeItsScoreManagerClearsIt) {
    prefs.SetInt("From", 1);
    Enter("Lvl11");
    const Tutorial* tutorial = Find<Tutorial>();
    const ScoreManager* sm = Find<ScoreManager>();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(sm, nullptr);
    // The score manager is made, and starts, before the tutorial: the tutorial's reading of
    // "From" does not rest on the order the scene made them in.
    EXPECT_LT(sm->Id(), tutorial->Id());
    // The two spans are split around the half-second mark: at 0.1 s the tutorial is due but need
    // not be up, and at 0.55 s it must be open.
    RunFor(0.1);
    EXPECT_EQ(prefs.GetInt("From"), 0) << "the score manager's level start cleared it";
    EXPECT_TRUE(tutorial->Due());
    RunFor(0.45);
    EXPECT_TRUE(tutorial->Open());
}

// One way of arriving at the first level: the values stored beforehand, whether a round is already
// going, and whether the tutorial is expected to open.
struct Entry {
    const char* name;
    int stored;         // "Lvl11"
    int from;
    bool roundRunning;  // when the tutorial comes due
    bool opens;
};

// GoogleTest finds this overload by argument type and uses it in its messages; without it a
// failing case would be printed as raw bytes.
void PrintTo(const Entry& c, std::ostream* os) { *os << c.name; }

// The base is already a GoogleTest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class FirstLevelEntry : public TutorialsTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(FirstLevelEntry, OpensOnlyOnANewRunOfAnUncompletedLevelBeforeTheRound) {
    const Entry& e = GetParam();
    prefs.SetInt("Lvl11", e.stored);
    prefs.SetInt("From", e.from);
    Enter("Lvl11");
    RunFor(0.1);
    // Set after the level has been entered and run for 0.1 s, but well before the half-second
    // opening, so the tutorial meets a running round at the moment it decides.
    if (e.roundRunning) ScoreManager::sm->started = true;
    RunFor(0.5);
    EXPECT_EQ(Find<Tutorial>()->Open(), e.opens);
    EXPECT_EQ(Hushed(), e.opens);
    EXPECT_EQ(mixer.ListenerVolume(), e.opens ? 0.0f : 1.0f);
    EXPECT_EQ(Object("TutorialBackdrop")->ActiveSelf(), e.opens);
    // Nothing is put aside by a tutorial that does not come.
    EXPECT_EQ(ImageOf("WhiteDotsLeft")->Alpha(), e.opens ? 0.0f : 1.0f);
    EXPECT_EQ(Object("TurnCaption")->ActiveSelf(), !e.opens);
    // Checked at 0.6 s, when the guard must be down whether or not the tutorial opened. If it
    // opened, the backdrop is what stands over the board by then.
    EXPECT_FALSE(Object("TutorialTapGuard")->ActiveSelf());
}

// The first case opens; each of the others changes one of its values, so a failure points at one
// condition. A stored 3 stands for a completed level. The names become part of the test names,
// which is why they hold no spaces.
INSTANTIATE_TEST_SUITE_P(Tutorials, FirstLevelEntry,
                         ::testing::Values(Entry{"NewRun", 0, 1, false, true},
                                           Entry{"Restart", 0, 0, false, false},
                                           Entry{"CompletedLevel", 3, 1, false, false},
                                           Entry{"RoundAlreadyRunning", 0, 1, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- the first level's steps -----------------------------------------------------------------

struct Language {
    const char* name;
    int stored;  // "LangState"
    const char* captions[3];
    const char* next;
};

void PrintTo(const Language& c, std::ostream* os) { *os << c.name; }

// Runs the same walk through the steps once per language, with the language stored before the
// level is entered.
class FirstLevelSteps : public TutorialsTest, public ::testing::WithParamInterface<Language> {
protected:
    void Open() {
        prefs.SetInt("LangState", GetParam().stored);
        prefs.SetInt("From", 1);
        Enter("Lvl11");
        // Just past the half second at which the tutorial opens, and still well short of the 0.8 s
        // more that the continue control takes.
        RunFor(0.55);
        ASSERT_TRUE(Find<Tutorial>()->Open());
    }
};

TEST_P(FirstLevelSteps, ThreeCaptionsThenEverythingIsPutBack) {
    const Language& lang = GetParam();
    Open();
    const Tutorial& t = *Find<Tutorial>();
    EXPECT_EQ(TextOf("TutoCaption"), lang.captions[0]);
    EXPECT_EQ(ImageOf("TutorialBackdrop")->color, Color::FromBytes(141, 141, 141));
    EXPECT_EQ(MeterOf("WhiteMeter")->value, 0.0f);
    EXPECT_FALSE(ContinueShown()) << "the continue control comes 0.8 s after the backdrop";
    // The backdrop has been up for about 0.05 s, so 0.85 s more brings the time since it came to
    // about 0.9 s, past the 0.8 s wait.
    RunFor(0.85);
    ASSERT_TRUE(ContinueShown());
    EXPECT_EQ(Object("Continue")->GetComponent<Button>()->label, lang.next);
    RunFor(0.5);
    EXPECT_EQ(ImageOf("Preview")->Alpha(), 1.0f) << "the preview has come up over the grey";
    EXPECT_EQ(ImageOf("Preview")->color, Color::FromBytes(197, 197, 197));

    PressContinue();
    // The step counter is read straight after the press, before the next caption is in: the press
    // itself moves it, and hides the control until the new step is ready.
    EXPECT_EQ(t.sec, 1);
    EXPECT_FALSE(ContinueShown());
    UntilContinue();
    EXPECT_EQ(TextOf("TutoCaption"), lang.captions[1]);
    RunFor(1.0);
    // The area race: both fills at 0.6, white's ahead where they meet.
    EXPECT_NEAR(ImageOf("WhiteShare")->fillAmount, 0.6f, 0.02f);
    // Both shares are held to the same target with a tolerance of 0.02, because a fill that grows
    // by frames can end slightly past 0.6.
    EXPECT_NEAR(ImageOf("BlackShare")->fillAmount, 0.6f, 0.02f);
    EXPECT_EQ(ImageOf("TutoWhiteLine")->fillAmount, ImageOf("WhiteShare")->fillAmount) << "the shape shows the bar's race";
    EXPECT_EQ(ImageOf("Preview")->Alpha(), 1.0f) << "the loops stay under the spots, a step back";
    EXPECT_EQ(ImageOf("Preview")->color, Color::FromBytes(121, 121, 121));
    EXPECT_FALSE(Object("TutoLegend")->ActiveSelf()) << "the first step's legend goes when the fill ends";

    PressContinue();
    EXPECT_EQ(t.sec, 2);
    UntilContinue();
    EXPECT_EQ(TextOf("TutoCaption"), lang.captions[2]);
    EXPECT_TRUE(Object("TutoRingHalo")->ActiveSelf());
    // One second of waiting and 1 / 0.4 = 2.5 s of filling make 3.5 s; the remaining 0.1 s is
    // slack for whole frames.
    RunFor(3.6);
    EXPECT_GE(MeterOf("WhiteMeter")->value, 1.0f) << "a second on, the ring fills at 0.4 a second";

    PressContinue();
    // The closing press takes the counter from 2 to 4, so 3 is not a value to wait for here. The
    // tutorial still counts as open until the fade is over.
    EXPECT_EQ(t.sec, 4);
    EXPECT_TRUE(Hushed()) << "the sound comes back with the end of the backdrop's fade";
    // Longer than the closing fade, so everything below is read after the tutorial has put back
    // what it changed.
    RunFor(0.55);
    EXPECT_FALSE(t.Open());
    EXPECT_FALSE(Hushed());
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
    EXPECT_FALSE(Object("TutorialBackdrop")->ActiveSelf());
    EXPECT_EQ(MeterOf("WhiteMeter")->value, 0.0f) << "the meter shows what it showed before";
    EXPECT_EQ(ImageOf("WhiteShare")->fillAmount, 0.0f);
    EXPECT_EQ(ImageOf("BlackShare")->fillAmount, 0.0f);
    EXPECT_EQ(ImageOf("WhiteDotsLeft")->Alpha(), 1.0f);
    EXPECT_EQ(ImageOf("Preview")->Alpha(), 1.0f);
    // Alpha of the image and alpha of its colour are separate checks: the first shows the preview
    // is visible, the second that the guide colour has replaced the grey used during the steps.
    EXPECT_EQ(ImageOf("Preview")->color.a, palette::kGuide.a) << "the preview has its own look again";
    EXPECT_TRUE(Object("TurnCaption")->ActiveSelf());
    EXPECT_FALSE(Object("TutoCard")->ActiveSelf());
    EXPECT_EQ(prefs.Has("tutos"), false) << "the first level's tutorial stores nothing";
}

// The stored value 1 selects Turkish and 2 English. Captions are written out in full here, not
// fetched from the tutorial, so a changed text shows up as a failure.
INSTANTIATE_TEST_SUITE_P(
    Tutorials, FirstLevelSteps,
    ::testing::Values(Language{"Turkish", 1,
                               {"şekle göre en uygun noktayı belirleyin", "şekil üzerinde daha çok alan kapsayın",
                                "ve bölümü tamamlamak için çemberi doldurun"},
                               "Devam"},
                      Language{"English", 2,
                               {"find best spots according to preview", "cover more area on the shape",
                                "and fill the circle by winning the rounds"},
                               "Continue"}),
    [](const auto& p) { return std::string(p.param.name); });

// --- presses at awkward moments ----------------------------------------------------------------

class FirstLevelPresses : public TutorialsTest {
protected:
    // Leaves each test at the first step with its continue control up. A fatal failure here, also
    // one inside UntilContinue, makes GoogleTest skip the test's body, so the bodies can take an
    // open tutorial for granted.
    void SetUp() override {
        prefs.SetInt("From", 1);
        Enter("Lvl11");
        RunFor(0.55);
        ASSERT_TRUE(Find<Tutorial>()->Open());
        UntilContinue();
    }

    // To the third step, with its continue control up and the ring not yet filling.
    void ToTheThirdStep() {
        PressContinue();
        UntilContinue();
        PressContinue();
        UntilContinue();
    }

    const Tutorial& T() const { return *Find<Tutorial>(); }
};

TEST_F(FirstLevelPresses, DuringTheSecondStepsFillTheThirdStepStartsAtOnceAndTheFillStillEnds) {
    PressContinue();
    UntilContinue();  // the second caption is in; the fill has just begun
    // Proves the case is the intended one: if the fill were already near its end, the press below
    // would not interrupt anything.
    ASSERT_LT(ImageOf("WhiteShare")->fillAmount, 0.3f);
    PressContinue();
    EXPECT_EQ(T().sec, 2);
    RunFor(1.0);
    EXPECT_GE(ImageOf("WhiteShare")->fillAmount, 0.6f);
    EXPECT_GE(ImageOf("BlackShare")->fillAmount, 0.6f);
    UntilContinue();
    // Captions are numbered from 1 while the counter starts at 0, so a counter of 2 goes with
    // caption 3.
    EXPECT_EQ(TextOf("TutoCaption"), Tutorial::Caption(3, 0));
}

// Two long frames (the window held still) bring the third step in while the second step's
// fill, which grows by the smoothed frame time, is still short of 0.6: its end must not take
// the tutorial back a step, or the next press would run the third step again.
TEST_F(FirstLevelPresses, AFillThatEndsAfterTheThirdStepBeganLeavesItBe) {
    PressContinue();
    UntilContinue();
    PressContinue();
    engine->Step(0.6f);
    engine->Step(1.1f);
    engine->Step(kFrame);
    ASSERT_TRUE(ContinueShown()) << "the third step is up";
    // Together with the check above, this pins the awkward state: third step on screen, second
    // step's fill unfinished. Were either untrue, the rest would pass without having tested the
    // late end of the fill.
    ASSERT_LT(ImageOf("WhiteShare")->fillAmount, 0.6f);
    RunFor(1.0);
    ASSERT_GE(ImageOf("WhiteShare")->fillAmount, 0.6f);
    PressContinue();
    // A 4 can come only from a press that was handled as the third step's. Had the fill's end
    // moved the counter back, the same press would have led to an earlier step.
    EXPECT_EQ(T().sec, 4) << "the press closes the tutorial";
}

TEST_F(FirstLevelPresses, WhileTheRingFillsAPressClosesAndStopsTheFilling) {
    ToTheThirdStep();
    // At 0.4 a second, half a second of filling brings the meter to about 0.2, far from both
    // bounds checked below.
    RunFor(1.5);  // 1 s before the filling begins, then half a second of it
    const float reached = MeterOf("WhiteMeter")->value;
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 1.0f);
    PressContinue();
    EXPECT_EQ(T().sec, 4);
    // Read again after the press, since the press itself runs two frames in which the meter may
    // still grow. Comparing with the earlier reading would fail for that reason alone.
    const float stopped = MeterOf("WhiteMeter")->value;
    RunFor(0.3);
    EXPECT_EQ(MeterOf("WhiteMeter")->value, stopped);
    // The first 0.3 s lies inside the fade, where the meter must stand still; this second one
    // carries the clock past its end, where the meter goes back to its value from before the
    // tutorial.
    RunFor(0.3);
    EXPECT_EQ(MeterOf("WhiteMeter")->value, 0.0f);
    EXPECT_FALSE(T().Open());
}

TEST_F(FirstLevelPresses, AfterTheRingIsFullAPressCloses) {
    ToTheThirdStep();
    // The ring needs 3.5 s from here, so at 4 s the filling has ended by itself and the press
    // meets a finished step, not a running one.
    RunFor(4.0);
    ASSERT_GE(MeterOf("WhiteMeter")->value, 1.0f);
    PressContinue();
    RunFor(0.55);
    EXPECT_FALSE(T().Open());
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
}

TEST_F(FirstLevelPresses, TwoQuickPressesTakeOneStep) {
    PressContinue();
    PressContinue();  // two frames later, where the control was
    EXPECT_EQ(T().sec, 1);
    UntilContinue();
    EXPECT_EQ(TextOf("TutoCaption"), Tutorial::Caption(2, 0));
    // Two presses that reach the handler in one frame: the second finds the control hidden.
    Tutorial& t = *Find<Tutorial>();
    // Calls the press handler by name, without input or a frame between the calls. One step from 1
    // to 2 is expected; a second step would show that the handler does not look at the control's
    // state.
    t.CallOperation("CloseTutoria");
    t.CallOperation("CloseTutoria");
    EXPECT_EQ(t.sec, 2);
}

// --- the sound -------------------------------------------------------------------------------

TEST_F(FirstLevelPresses, APauseAndResumeDuringTheTutorialDoNotUnmuteIt) {
    // Pausing also touches the sound. The tutorial's hold must outlast the resume, so the volume
    // stays at 0 until the tutorial itself closes.
    engine->SetPaused(true);
    engine->SetPaused(false);
    EXPECT_EQ(mixer.ListenerVolume(), 0.0f);
    ToTheThirdStep();
    PressContinue();
    RunFor(0.55);
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
}

struct Leaving {
    const char* name;
    bool backKey;  // else the scene is simply unloaded
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }

// Covers the ways out that never reach the closing press, where the sound has to come back without
// the tutorial's usual ending.
class LeavingMidTutorial : public TutorialsTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(LeavingMidTutorial, GivesTheSoundBack) {
    prefs.SetInt("From", 1);
    Enter("Lvl11");
    // Late enough for the tutorial to be open and holding the sound; the assertion below confirms
    // it, or a volume of 1 at the end would mean nothing.
    RunFor(1.5);
    ASSERT_EQ(mixer.ListenerVolume(), 0.0f);
    if (GetParam().backKey) {
        engine->GetInput().backDown = true;
    } else {
        engine->UnloadScene("Lvl11");
    }
    RunFor(1.0);
    EXPECT_EQ(engine->FindScene("Lvl11"), nullptr) << "the level is gone";
    EXPECT_FALSE(Hushed());
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Tutorials, LeavingMidTutorial,
                         ::testing::Values(Leaving{"BackKey", true}, Leaving{"LevelUnloaded", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- taps on the board -----------------------------------------------------------------------

TEST_F(FirstLevelPresses, TapsWhileTheBackdropIsUpPlaceNoDot) {
    const TurnBasedPlace* round = Find<TurnBasedPlace>();
    RunFor(0.5);
    ASSERT_TRUE(round->Third()) << "white's dot is awaited";
    // The same board point is tapped again after the tutorial. That second tap places a dot, which
    // shows that this one was stopped by the backdrop and not by a poor choice of place.
    Tap(SpotOnScreen({0.0f, 3.0f}));
    EXPECT_TRUE(round->Third()) << "the tap went to the backdrop";
    ToTheThirdStep();
    PressContinue();
    RunFor(0.55);
    Tap(SpotOnScreen({0.0f, 3.0f}));
    EXPECT_FALSE(round->Third()) << "after the tutorial the same tap places white's dot";
}

// A quick player can have hurried the spots in and tapped one before the tutorial is up:
// the round would then run under the backdrop, and the tutorial's end would put the meter
// back over the round's result.
TEST_F(TutorialsTest, TapsBeforeTheTutorialOpensPlaceNoDotEither) {
    prefs.SetInt("From", 1);
    Enter("Lvl11");
    const TurnBasedPlace* round = Find<TurnBasedPlace>();
    Tap({540.0f, 960.0f});  // hurries the reveal
    // Remembers whether white's turn had come just before some tap. Without it the test could pass
    // with taps that were all made too early to place anything.
    bool awaited = false;
    // A tap takes two frames, so the taps start at multiples of 1/30 s. The last start below 0.48
    // is at about 0.467 s and its release frame ends at about 0.5 s, right up to the opening.
    while (Now() < 0.48) {
        awaited |= round->Third();
        Tap(SpotOnScreen({0.0f, 3.0f}));
    }
    ASSERT_TRUE(awaited) << "white's turn came before the tutorial";
    EXPECT_TRUE(round->Third()) << "no white dot went down";
    RunFor(0.1);
    EXPECT_TRUE(Find<Tutorial>()->Open());
}

// --- the stage introductions -------------------------------------------------------------------

struct Stage {
    const char* name;
    const char* scene;
    int stage;
    const char* key;
    float delay;
    int langState;
    const char* words[3];  // stage, dots, wins
};

void PrintTo(const Stage& c, std::ostream* os) { *os << c.name; }

class StageIntroduction : public TutorialsTest, public ::testing::WithParamInterface<Stage> {
protected:
    const StageTutorial* T() const { return Find<StageTutorial>(); }
};

TEST_P(StageIntroduction, WithItsFlagStoredShowsNothing) {
    prefs.SetInt(GetParam().key, 1);
    Enter(GetParam().scene);
    // Twice the longest delay in the table, so an introduction that ignored its flag would have
    // opened by now.
    RunFor(2.0);
    EXPECT_FALSE(T()->Due());
    EXPECT_FALSE(T()->Open());
    EXPECT_FALSE(Hushed());
    EXPECT_FALSE(Object("TutorialBackdrop")->ActiveSelf());
}

TEST_P(StageIntroduction, FillsTheRingOneWinAtATimeAndPutsBothMetersBack) {
    const Stage& s = GetParam();
    // A further round of a run in which each side has won once.
    prefs.SetInt("LangState", s.langState);
    // For stage 2 this stores 1 under "Lvl12". With the value below, both meters stand at 1 before
    // the introduction, so the zeros while it is open and the ones afterwards can be told apart.
    prefs.SetInt(std::string("Lvl1") + std::to_string(s.stage), 1);
    prefs.SetFloat("csb", 1.0f);
    Enter(s.scene);
    EXPECT_EQ(T()->KindName(), std::string(s.stage == 2 ? "TutoSec" : "TutoThird"));
    // Checks both sides of the delay: for 0.8 s the introduction must be closed at 0.75 s and open
    // at 0.85 s.
    RunFor(s.delay - 0.05);
    EXPECT_FALSE(T()->Open());
    RunFor(0.1);
    ASSERT_TRUE(T()->Open());
    EXPECT_EQ(MeterOf("WhiteMeter")->value, 0.0f);
    EXPECT_EQ(MeterOf("BlackMeter")->value, 0.0f);
    EXPECT_EQ(TextOf("TutoDots"), s.words[1]);
    UntilContinue();
    EXPECT_EQ(TextOf("TutoTitleText"), s.words[0]);
    EXPECT_TRUE(Object("TutoDotsHalo")->ActiveSelf());

    PressContinue();
    EXPECT_FALSE(ContinueShown());
    RunFor(0.6);
    EXPECT_EQ(TextOf("TutoTitleText"), s.words[2]);
    // One unit a second: whole wins, with a pause between them.
    RunFor(1.05);
    // Exact equality is meant. Sums of frame times seldom land on a whole number, so this holds
    // only if the meter is stopped at the win and rests there.
    EXPECT_EQ(MeterOf("WhiteMeter")->value, 1.0f);
    EXPECT_FALSE(ContinueShown());
    UntilContinue();
    EXPECT_EQ(MeterOf("WhiteMeter")->value, static_cast<float>(s.stage)) << "exactly a whole win";
    for (int i = 1; i <= s.stage; ++i) EXPECT_TRUE(Object(("TutoWin" + std::to_string(i)).c_str())->ActiveInHierarchy());

    // The flag is still unset with the whole introduction shown and only the last press missing.
    // Leaving now would let it come again, which the next test relies on.
    EXPECT_EQ(prefs.GetInt(s.key), 0);
    PressContinue();
    EXPECT_EQ(prefs.GetInt(s.key), 1) << "stored as the closing begins";
    EXPECT_TRUE(Object("TutorialBackdrop")->ActiveSelf()) << "while the backdrop fades";
    RunFor(0.55);
    EXPECT_FALSE(Object("TutorialBackdrop")->ActiveSelf());
    EXPECT_EQ(MeterOf("WhiteMeter")->value, 1.0f);
    EXPECT_EQ(MeterOf("BlackMeter")->value, 1.0f);
    EXPECT_FALSE(Hushed());
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
    EXPECT_FALSE(Object("TutoWin1")->ActiveInHierarchy());
    PressContinue();  // where the control was: nothing runs again
    RunFor(1.0);
    EXPECT_FALSE(T()->Open());
    EXPECT_FALSE(Object("TutoTitle")->ActiveSelf());
}

TEST_P(StageIntroduction, LeftBeforeItClosesItComesAgain) {
    Enter(GetParam().scene);
    RunFor(GetParam().delay + 0.1);
    UntilContinue();
    // The first of the two presses, which leads to the wins. The introduction has been seen in
    // part but not closed when the back key comes.
    PressContinue();
    engine->GetInput().backDown = true;
    RunFor(1.0);
    EXPECT_EQ(prefs.GetInt(GetParam().key), 0);
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
    Enter(GetParam().scene);
    // The wait is counted from this second entry, not from the engine's start: the clock has kept
    // running since the first visit.
    RunFor(GetParam().delay + 0.1);
    EXPECT_TRUE(T()->Open());
}

// Stage 2 opens after 0.8 s and stores "tutos"; stage 3 opens after 1.0 s and stores "tutot". Each
// is run in both languages.
INSTANTIATE_TEST_SUITE_P(
    Tutorials, StageIntroduction,
    ::testing::Values(Stage{"SecondInEnglish", "Lvl12", 2, "tutos", 0.8f, 2, {"stage 2", "put 2 dots", "win 2 times"}},
                      Stage{"SecondInTurkish", "Lvl12", 2, "tutos", 0.8f, 1,
                            {"seviye 2", "2 nokta yerleştir", "2 raund kazanın"}},
                      Stage{"ThirdInEnglish", "Lvl13", 3, "tutot", 1.0f, 2, {"stage 3", "put 3 dots", "win 3 times"}},
                      Stage{"ThirdInTurkish", "Lvl13", 3, "tutot", 1.0f, 1,
                            {"seviye 3", "3 nokta yerleştir", "3 raund kazanın"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A slow frame carries the meter past the whole win it was filling to; it stops on the win.
TEST_F(TutorialsTest, AFrameThatCarriesTheMeterPastAWinStopsOnIt) {
    Enter("Lvl12");
    RunFor(0.9);
    UntilContinue();
    PressContinue();
    Slider& meter = *MeterOf("WhiteMeter");
    while (meter.value < 1.5f) engine->Step(kFrame);
    // Placed just short of the second win. At one unit a second a frame of 0.1 s can add 0.1,
    // giving 2.075, so the exact 2 below needs the meter to be cut back to the win.
    meter.value = 1.975f;
    RunFor(0.5, 0.1f);
    EXPECT_EQ(meter.value, 2.0f);
}

// --- the whole game, as a player meets it --------------------------------------------------------

OffscreenOptions Parse(const std::vector<std::string>& args) {
    LooptrailArgs parsed;
    std::string error;
    // An EXPECT, because GoogleTest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. A bad argument fails the test, but the options parsed so far are
    // still returned.
    EXPECT_TRUE(ParseLooptrailArgs(args, parsed, error)) << error;
    return parsed.offscreen;
}

// How often the report says the tutorial took the sound, and whether it gave it back.
int TutorialSilences(const nlohmann::ordered_json& report) {
    int n = 0;
    for (const auto& s : report["silence"]) n += s["reasons"].get<std::string>().find("tutorial") != std::string::npos;
    return n;
}

// Compares whole texts, not parts of them, so a caption has to be given exactly as it is drawn.
bool ShotShows(const nlohmann::ordered_json& shot, const std::string& text) {
    for (const auto& t : shot["texts"]) {
        if (t["text"] == text) return true;
    }
    return false;
}

TEST(TutorialsInTheGame, AFreshSaveMeetsTheFirstLevelsTutorialThenPlaysAndARestartShowsNone) {
    // The shipped level, unlike the fixture's copies, because the offscreen game plays that one.
    // Taking the spots from the file keeps the taps on target when the level is redesigned.
    const LevelLoad first = LoadLevelFile(DefaultLevelDir() + "/lvl11.json");
    ASSERT_TRUE(first.level);
    ASSERT_GE(first.level->spots.size(), 2u);
    // Two spots, one after the other: black's one dot can take only one of them.
    auto at = [&](const char* time, size_t spot) {
        const Vec2 p = WorldToScreen(first.level->spots[spot].position.Xy(), 0.0f, false, first.level->cameraSize);
        // Builds a tap argument as time, colon, x, comma, y: "17.5" and the point (540, 960) give
        // "17.5:540.000000,960.000000".
        return std::string(time) + ":" + std::to_string(p.x) + "," + std::to_string(p.y);
    };
    // Each shot falls between two Continue presses, so it catches one caption. The first tap comes
    // 1.5 s after the closing press, when the fade is over; the round then has until 27 s to
    // finish before the restart.
    const OffscreenResult r =
        RunOffscreen(Parse({"--offscreen", "--lang", "en", "--press", "1:Start", "--press", "7:Level1", "--shot",
                            "10.5:a.png", "--press", "11:Continue", "--shot", "13:b.png", "--press", "13.5:Continue",
                            "--shot", "15.5:c.png", "--press", "16:Continue", "--tap", at("17.5", 0), "--tap", at("18", 1),
                            "--press", "27:Again", "--tap", at("30", 0), "--tap", at("30.5", 1), "--shot", "31:d.png",
                            "--until", "31"}),
                     nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const auto& shots = r.report["shots"];
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_TRUE(ShotShows(shots[0], "find best spots according to preview"));
    EXPECT_TRUE(ShotShows(shots[1], "cover more area on the shape"));
    EXPECT_TRUE(ShotShows(shots[2], "and fill the circle by winning the rounds"));
    EXPECT_FALSE(ShotShows(shots[3], "find best spots according to preview")) << "a restart shows no tutorial";
    // One silence for the whole run covers both visits to the level, so the restart did not mute
    // the game even briefly.
    EXPECT_EQ(TutorialSilences(r.report), 1);
    EXPECT_FALSE(r.report["silence"].back()["silent"].get<bool>()) << "the sound is back";
    // The round after the tutorial was played to its end, and the restart took white's tap.
    EXPECT_EQ(r.report["prefs"]["RoundT"], 1);
    bool placedAfterRestart = false;
    for (const auto& s : r.report["sounds"]) {
        // The prefix picks out the placing sounds, and 29 s lies between the restart at 27 s and
        // the tap at 30 s, which leaves out the dots of the first round.
        placedAfterRestart |= s["sound"].get<std::string>().rfind("place ", 0) == 0 && s["time"].get<double>() > 29.0;
    }
    EXPECT_TRUE(placedAfterRestart);
}

TEST(TutorialsInTheGame, AStageIntroductionComesOnceAndNotAfterARelaunch) {
    const std::string save = ::testing::TempDir() + "tutorials-prefs.json";
    // A file left by an earlier run could already hold the flag, and the introduction would then
    // stay away. That no such file exists is fine, so the result is ignored.
    std::remove(save.c_str());
    // The level that opens stage 2 in the menu, and the one before it completed so it is open.
    const MenuOrderLoad order = LoadMenuOrder(DefaultMenuOrderFile());
    const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    // Zero doubles as "not found", and the outer loop stops at the first match. The assertion
    // below thus also guarantees that there is a level before this one, as the index minus one
    // needs.
    size_t opener = 0;
    for (size_t i = 0; i < order.keys.size() && opener == 0; ++i) {
        for (const LevelData& l : set.levels) {
            if (l.key == order.keys[i] && l.tutorial == LevelTutorial::Stage2) opener = i;
        }
    }
    ASSERT_GT(opener, 0u) << "a level after the first opens stage 2";
    {
        // The inner block ends this store before the game opens the same file for its own run.
        PrefStore prefs(save);
        prefs.SetInt(order.keys[opener - 1], 3);
    }
    // The menu's buttons are numbered from 1 and the keys from 0, so an opener at index 3 is
    // pressed as "Level4". Both runs share this way in, and the same save file.
    const std::vector<std::string> enter{"--offscreen", "--prefs", save, "--press", "1:Start", "--press",
                                         "7:Level" + std::to_string(opener + 1)};
    std::vector<std::string> once = enter;
    // The first press leads to the wins, the second closes the introduction and stores its flag;
    // the last second leaves room for the fade.
    once.insert(once.end(), {"--press", "11.5:Continue", "--press", "15.5:Continue", "--until", "16.5"});
    const OffscreenResult a = RunOffscreen(Parse(once), nullptr);
    ASSERT_EQ(a.exitCode, 0) << a.error;
    EXPECT_EQ(TutorialSilences(a.report), 1);
    EXPECT_EQ(a.report["prefs"]["tutos"], 1);
    std::vector<std::string> again = enter;
    // The shot is taken half a second before the first run's Continue press, a moment at which the
    // introduction would be on the screen if it had come again.
    again.insert(again.end(), {"--shot", "11:again.png", "--until", "12"});
    const OffscreenResult b = RunOffscreen(Parse(again), nullptr);
    ASSERT_EQ(b.exitCode, 0) << b.error;
    EXPECT_EQ(TutorialSilences(b.report), 0);
    EXPECT_FALSE(ShotShows(b.report["shots"][0], "put 2 dots"));
    std::remove(save.c_str());
}

}  // namespace
}  // namespace lt
