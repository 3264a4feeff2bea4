// The menus through the game's own start-up: boot and scene flow, the main menu's opening,
// the level menu's settings, music and unlocking, the back key in every scene, the one mute.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "app/game.h"
#include "levels/menu_order.h"
#include "menus/main_script.h"
#include "menus/mlvls.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/frame_drawer.h"
#include "platform/prefs.h"
#include "platform/recording_canvas.h"
#include "platform/clips.h"
#include "platform/widgets.h"
#include "levels/level_scene.h"
#include "platform/camera.h"
#include "round/turn_based_place.h"
#include "scoring/achievements.h"
#include "tutorials/mechanic_card.h"
#include "menus/cover_lines.h"
#include "platform/scroll_view.h"
#include "menus/scroll_snap_rect.h"
#include "scoring/score_manager.h"

namespace lt {
namespace {

class GameRig : public ::testing::Test {
protected:
    void Boot(const std::string& language = "") {
        GameConfig config;
        config.prefs = &prefs;
        config.mixer = &mixer;
        config.device.language = language;
        std::string error;
        game = Game::Create(config, error);
        ASSERT_TRUE(game) << error;
        game->Boot();
    }
    Engine& E() { return game->GetEngine(); }

    // Steps at the game's own frame rate.
    void Run(double seconds) {
        const double until = E().GetTime().time + seconds;
        while (E().GetTime().time + 1e-9 < until && !E().QuitRequested()) {
            E().Step(1.0f / static_cast<float>(E().GetTime().targetFrameRate));
        }
    }
    // Runs until the scene is active; the time it took, or -1.
    double RunUntilActive(const std::string& scene, double limit = 20.0) {
        const double start = E().GetTime().time;
        while (E().GetTime().time - start < limit) {
            if (E().ActiveScene() != nullptr && E().ActiveScene()->Name() == scene) return E().GetTime().time - start;
            E().Step(1.0f / static_cast<float>(E().GetTime().targetFrameRate));
        }
        return -1.0;
    }
    Button* FindButton(const std::string& name) {
        GameObject* o = E().Find(name);
        return o != nullptr ? o->GetComponent<Button>() : nullptr;
    }
    // A finger down and up on the button's centre.
    void Press(const std::string& name) {
        Button* b = FindButton(name);
        ASSERT_NE(b, nullptr) << name;
        E().GetInput().Press(ScreenRectOf(b->GetTransform(), b->size, E().ScreenSize()).center);
        Run(0.01);
        E().GetInput().Release();
        Run(0.01);
    }
    void Back() {
        E().GetInput().backDown = true;
        Run(0.01);
    }
    float Level(const char* group) {
        float dB = 0.0f;
        mixer.GetFloat(group, dB);
        return dB;
    }
    bool Traced(const std::string& kind, const std::string& text) {
        for (const TraceEvent& e : E().TraceEvents()) {
            if (e.kind == kind && e.text == text) return true;
        }
        return false;
    }
    template <class T>
    T* Find() {
        for (const auto& o : E().ActiveScene()->Objects()) {
            if (auto* c = o->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    // Runs until the logo over the main menu no longer covers it.
    void UntilLogoGone() {
        ASSERT_GT(RunUntilActive("Main"), -1.0);
        for (int frames = 0; LogoUp(); ++frames) {
            ASSERT_LT(frames, 120) << "the logo never went";
            Run(0.01);
        }
    }
    bool LogoUp() {
        const GameObject* logo = E().Find("LogoCover");
        if (logo == nullptr || !logo->ActiveInHierarchy()) return false;
        const Panel* panel = logo->GetComponent<Panel>();
        return panel != nullptr && panel->blocksTaps && panel->alpha >= 0.25f;
    }
    void ToLevelMenu() {
        UntilLogoGone();
        Press("Start");
        ASSERT_GT(RunUntilActive("MenuLvls"), -1.0);
        Run(0.1);
    }

    PrefStore prefs;
    Mixer mixer;
    // Destroyed before the store and the mixer, which it was given by pointer, because members go
    // in reverse order.
    std::unique_ptr<Game> game;
};

TEST_F(GameRig, BootShowsTheMainMenuAtOnceAndStaysLoaded) {
    Boot();
    EXPECT_EQ(E().ActiveScene()->Name(), "LogoFadeR");
    // More than zero shows that the boot scene was the active one first; under 0.15 s shows that
    // nothing waited for the logo's fade.
    const double toMain = RunUntilActive("Main");
    EXPECT_GT(toMain, 0.0);
    EXPECT_LT(toMain, 0.15);  // the asynchronous load, no wait for the logo
    // The boot camera is never the main camera a swap destroys.
    ASSERT_NE(E().MainCamera(), nullptr);
    EXPECT_EQ(&E().MainCamera()->Object().GetScene(), E().FindScene("Main"));
    Run(1.0);
    GameObject* logo = E().Find("LogoCover");
    EXPECT_TRUE(logo == nullptr || !logo->ActiveInHierarchy()) << "the logo fades once the menu is up";
    // The ad manager sits on the boot scene's first root object.
    ASSERT_NE(E().FindScene("LogoFadeR"), nullptr);
    EXPECT_EQ(E().FindScene("LogoFadeR")->RootObjects().front()->Name(), "AdMngr");
}

// The logo covers the main menu as it comes up and fades over it: the start control under it
// takes no tap until the logo is put away, and then at once.
TEST_F(GameRig, TheStartControlTakesTapsOnlyOnceTheLogoNoLongerCoversIt) {
    Boot();
    ASSERT_GT(RunUntilActive("Main"), -1.0);
    for (const double at : {0.15, 0.5, 0.7}) {
        Run(at - E().GetTime().time);
        ASSERT_TRUE(LogoUp()) << at;
        Press("Start");
        EXPECT_FALSE(Traced("button", "StartGame")) << "a tap under the logo at " << at << " s";
    }
    UntilLogoGone();
    EXPECT_LT(E().GetTime().time, 1.0);
    Press("Start");
    EXPECT_TRUE(Traced("button", "StartGame"));
}

TEST_F(GameRig, StartControlResetsPlayersAndTheOpeningLeadsToTheLevelMenuOnce) {
    prefs.SetInt("Multi", 1);
    Boot();
    UntilLogoGone();
    Press("Start");
    EXPECT_EQ(prefs.GetInt("Multi"), 0);
    Press("Start");  // a second press neither restarts the opening nor the music
    const double took = RunUntilActive("MenuLvls");
    // 1 s, the lines' run of about a second, 1.3 s to the cover, 0.5 s to the swap.
    EXPECT_GT(took, 1.0 + 0.8 + 1.3 + 0.5);
    EXPECT_LT(took, 1.0 + 1.3 + 1.3 + 0.5);
    Run(0.5);
    int menus = 0;
    for (int i = 0; i < E().SceneCount(); ++i) menus += E().SceneAt(i).Name() == "MenuLvls";
    EXPECT_EQ(menus, 1) << "both lines reach the goal; the level menu is loaded once";
    EXPECT_EQ(E().FindScene("Main"), nullptr);
    int musicStarts = 0;
    for (const TraceEvent& e : E().TraceEvents()) musicStarts += e.kind == "sound" && e.text.rfind("music", 0) == 0;
    EXPECT_EQ(musicStarts, 2) << "the main menu's music once, then the level menu's";
}

// A menu left open costs nothing to show: once its opening and the next-level mark's beats
// are over, the level menu's frames are at rest (drawn as a window draws them).
TEST_F(GameRig, TheLevelMenuComesToRestOnceItsMarkHasBeaten) {
    Boot();
    ToLevelMenu();
    RecordingCanvas canvas;
    FrameDrawer drawer;
    // One window frame: step the engine, then ask the drawer whether anything changed. The canvas
    // is reset and redrawn only if so, and the answer is returned.
    auto frame = [&] {
        E().Step(1.0f / 30.0f);
        const bool draw = drawer.Prepare(E(), canvas);
        if (draw) {
            canvas.Reset();
            drawer.Draw(canvas);
        }
        return draw;
    };
    bool movedAtFirst = false;
    // frame() stands on the left of the || so that it is called on all 30 passes; the other way
    // round, the first true would stop the stepping.
    for (int i = 0; i < 30; ++i) movedAtFirst = frame() || movedAtFirst;
    EXPECT_TRUE(movedAtFirst) << "the mark beats when the menu opens";
    for (int i = 0; i < 150; ++i) frame();  // five seconds
    // The drawer's count runs from its creation, so only the growth over the next 60 frames is
    // compared.
    const int64_t restedBefore = drawer.FramesAtRest();
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(frame()) << "frame " << i << " of a menu left alone";
    EXPECT_EQ(drawer.FramesAtRest() - restedBefore, 60);
}

TEST_F(GameRig, MusicOffInTheStoreKeepsTheMainMenuSilent) {
    prefs.SetInt("Music", -80);
    Boot();
    UntilLogoGone();
    Press("Start");
    Run(2.5);
    EXPECT_EQ(Level("Music"), -80.0f);
    for (const TraceEvent& e : E().TraceEvents()) EXPECT_NE(e.kind + e.text.substr(0, 5), "soundmusic");
}

struct BackCase {
    const char* name;
    bool inLevelMenu;
    // Seconds between the two presses, on top of the frame that Back itself runs.
    double secondPressAfter;
    bool quits;
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

// GameRig already brings the test base class, so the parameter comes through WithParamInterface;
// TestWithParam would add a second one.
class BackKey : public GameRig, public ::testing::WithParamInterface<BackCase> {};

// The first press only shows the message. Whether the second one quits depends on the wait between
// them, and each scene has its own limit.
TEST_P(BackKey, ASecondPressWithinTheMessageQuits) {
    const BackCase& c = GetParam();
    Boot();
    if (c.inLevelMenu) ToLevelMenu();
    else ASSERT_GT(RunUntilActive("Main"), -1.0);
    const std::string scene = E().ActiveScene()->Name();
    Back();
    GameObject* bottom = E().Find("BotText");
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->GetComponent<Text>()->text, "press again to quit");
    Run(c.secondPressAfter);
    Back();
    EXPECT_EQ(E().QuitRequested(), c.quits);
    if (!c.inLevelMenu) {
        EXPECT_EQ(E().ActiveScene()->Name(), scene) << "the back key never leaves the main menu";
    }
}

// The waits lie just on either side of each limit: 1.8 and 2.1 s around the main menu's two
// seconds, 1.4 and 1.7 s around the level menu's one and a half.
INSTANTIATE_TEST_SUITE_P(Menus, BackKey,
                         ::testing::Values(BackCase{"MainWithinTwoSeconds", false, 1.8, true},
                                           BackCase{"MainAfterTwoSeconds", false, 2.1, false},
                                           BackCase{"LevelMenuWithinOneAndAHalf", true, 1.4, true},
                                           BackCase{"LevelMenuAfterTheMessage", true, 1.7, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// Nothing is stored under LangState beforehand, so the device's "tr" decides: state 1, with the
// title in Turkish.
TEST_F(GameRig, FirstStartPicksTheLanguageFromTheDevice) {
    Boot("tr");
    ToLevelMenu();
    EXPECT_EQ(prefs.GetInt("LangState"), 1);
    EXPECT_EQ(E().Find("Title")->GetComponent<Text>()->text, "Bölümler");
}

// One press takes the stored value from before to after; a control with two states has a case for
// each direction.
struct SettingCase {
    const char* name;
    const char* button;
    const char* key;
    int before;
    int after;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class Settings : public GameRig, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(Settings, EachControlTogglesItsStoredKey) {
    const SettingCase& c = GetParam();
    // Stored ahead of Boot so that the menu starts in this state and the press toggles away from
    // it.
    prefs.SetInt(c.key, c.before);
    Boot();
    ToLevelMenu();
    Press("Options");
    // The options panel needs a moment to open before its controls can be pressed.
    Run(0.3);
    Press(c.button);
    EXPECT_EQ(prefs.GetInt(c.key), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    LevelMenu, Settings,
    ::testing::Values(SettingCase{"LanguageToTurkish", "LanguageButton", "LangState", 2, 1},
                      SettingCase{"LanguageToEnglish", "LanguageButton", "LangState", 1, 2},
                      SettingCase{"SpeedTo2x", "SpeedButton", "SpeedState", 0, 1},
                      SettingCase{"SpeedBackTo1x", "SpeedButton", "SpeedState", 1, 0},
                      SettingCase{"SoundEffectsOff", "SoundButton", "sfx", 0, -80},
                      SettingCase{"SoundEffectsOn", "SoundButton", "sfx", -80, 0},
                      SettingCase{"TwoPlayers", "PlayersButton", "Multi", 0, 1},
                      SettingCase{"ReduceMotionOn", "ReduceMotionButton", "ReduceMotion", 0, 1},
                      SettingCase{"LargerTextOn", "LargerTextButton", "LargerText", 0, 1},
                      SettingCase{"LargerTextOff", "LargerTextButton", "LargerText", 1, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// The store's key is "sfx" and the mixer's group is "sfxs". The settings cases check the first;
// this checks that the same press also reaches the mixer, with no fade.
TEST_F(GameRig, SoundEffectsSwitchTheMixerAtOnce) {
    Boot();
    ToLevelMenu();
    Press("Options");
    Run(0.3);
    Press("SoundButton");
    EXPECT_EQ(Level("sfxs"), -80.0f);
}

// Takes one fade out and one fade in, looking at the mixer and the store both midway and at the
// end.
TEST_F(GameRig, MusicFadesOutAndBackInAndIsStoredAtTheEndOfEachFade) {
    Boot();
    ToLevelMenu();
    EXPECT_EQ(Level("Music"), -6.0f);
    Press("Options");
    Run(0.3);
    Press("MusicButton");
    Run(1.0);
    EXPECT_LT(Level("Music"), -20.0f);
    // Nothing was stored under Music yet, so 0 is what an unset key reads as. A value written at
    // the start of the fade would already show -80 here.
    EXPECT_EQ(prefs.GetInt("Music"), 0) << "stored only when the fade ends";
    Run(1.0);
    EXPECT_EQ(Level("Music"), -80.0f);
    EXPECT_EQ(prefs.GetInt("Music"), -80);
    Press("MusicButton");
    Run(0.1);
    // Coming back from -80 itself would leave the first part of the fade unheard. After 0.1 s the
    // level must lie between -35 and -30.
    EXPECT_GE(Level("Music"), -35.0f) << "from silence the music comes back from -35 dB";
    EXPECT_LT(Level("Music"), -30.0f);
    Run(1.6);
    EXPECT_EQ(Level("Music"), -6.0f);
    EXPECT_EQ(prefs.GetInt("Music"), -6);
}

TEST_F(GameRig, AChosenLevelStartsANewRunWithTheMusicLowerAndKeptPlaying) {
    // RRow and csb get values other than zero first; otherwise the reset by a chosen level
    // couldn't be told from an unset key.
    prefs.SetInt("RRow", 4);
    prefs.SetFloat("csb", 1.0f);
    Boot();
    ToLevelMenu();
    // The pointer is kept to compare object identity later: the level and the menu after it must
    // find this very object, not a new one of the same name.
    GameObject* music = E().Find("bgs(Clone)");
    ASSERT_NE(music, nullptr);
    Press("Level1");
    EXPECT_EQ(Level("Music"), -9.0f);
    EXPECT_EQ(prefs.GetInt("From"), 1);
    EXPECT_EQ(prefs.GetInt("RRow"), 0);
    EXPECT_EQ(prefs.GetFloat("csb"), 0.0f);
    bool startSound = false;
    for (const TraceEvent& e : E().TraceEvents()) startSound |= e.kind == "sound" && e.text.rfind("levelstart pitch 0.70", 0) == 0;
    EXPECT_TRUE(startSound);
    const double took = RunUntilActive("Lvl11");
    // The choice is followed by a wait of 1.85 s before the level is active. The tolerance leaves
    // room for the frames used by the press and the swap.
    EXPECT_NEAR(took, 1.85, 0.1);
    EXPECT_EQ(E().Find("bgs(Clone)"), music) << "the same music object plays on in the level";
    ASSERT_TRUE(music->GetComponent<AudioSource>()->IsPlaying());
    Run(1.0);
    Back();  // a level's first back press leaves for the level menu
    const double back = RunUntilActive("MenuLvls");
    EXPECT_NEAR(back, 0.4, 0.1);
    Run(0.1);
    EXPECT_EQ(E().Find("bgs(Clone)"), music) << "found again by its name";
    // The menu puts the music back from the level's -9 dB to its own -6 dB.
    EXPECT_EQ(Level("Music"), -6.0f);
}

// Back comes about 0.5 s into the 1.85 s wait, and the 2.5 s after it run well past the moment the
// level would have loaded. The music keeps the -9 dB set by the choice.
TEST_F(GameRig, BackDuringTheWaitCancelsTheChosenLevel) {
    Boot();
    ToLevelMenu();
    Press("Level1");
    Run(0.5);
    Back();
    Run(2.5);
    EXPECT_EQ(E().ActiveScene()->Name(), "MenuLvls");
    EXPECT_EQ(Level("Music"), -9.0f);
    EXPECT_FALSE(E().Find("LeavingCover") != nullptr) << "the cover is gone again";
}

// With reduced motion the cover's two lines stand still, half way up, for the whole wait.
TEST_F(GameRig, WithReducedMotionTheCoversLinesStandStill) {
    prefs.SetInt(kReduceMotionKey, 1);
    Boot();
    ToLevelMenu();
    Run(0.5);
    Back();
    const GameObject* title = E().Find("LeavingCover.Title");
    ASSERT_NE(title, nullptr);
    const CoverLines* lines = title->GetComponent<CoverLines>();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->lines.size(), 2u);
    const Transform& head = lines->lines[0].head->GetTransform();
    const float y = head.localPosition.y;
    EXPECT_NEAR(y, 0.0f, 1.0f) << "half way up";
    int steps = 0;
    while (E().ActiveScene()->Name() == "MenuLvls" && steps < 200) {
        Run(0.25);
        ++steps;
        if (E().ActiveScene()->Name() != "MenuLvls") break;
        EXPECT_EQ(head.localPosition.y, y);
    }
    EXPECT_GE(steps, 8);
}

// The way back to the main menu shows what is coming: the main menu's board and title, and
// the opening's two lines running up from the bottom edge all the while, never a still cover.
TEST_F(GameRig, TheWayBackToTheMainMenuShowsTheOpeningsLinesRunning) {
    Boot();
    ToLevelMenu();
    Run(0.5);
    Back();
    const GameObject* title = E().Find("LeavingCover.Title");
    ASSERT_NE(title, nullptr) << "the cover carries the main menu";
    const CoverLines* lines = title->GetComponent<CoverLines>();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->lines.size(), 2u);
    const float bottom = -E().Fit().Design().y * 0.5f;
    float run = lines->Run();
    float headY = lines->lines[0].head->GetTransform().localPosition.y;
    int steps = 0;
    while (E().ActiveScene()->Name() == "MenuLvls" && steps < 200) {
        Run(0.25);
        ++steps;
        if (E().ActiveScene()->Name() != "MenuLvls") break;
        EXPECT_GT(lines->Run(), run) << "the lines keep running";
        const float y = lines->lines[0].head->GetTransform().localPosition.y;
        EXPECT_GT(y, headY);
        EXPECT_GT(y, bottom) << "up from the bottom edge";
        run = lines->Run();
        headY = y;
    }
    EXPECT_GE(steps, 8) << "the wait lasts about 3 s";
    EXPECT_EQ(E().ActiveScene()->Name(), "Main");
}

// A window changes its shape with the level menu open: the pages widen or narrow with the
// screen, lie side by side again at their new width on the page shown, and each pack's list
// takes the columns that fit (six in a wide window, four on a phone's shape).
TEST_F(GameRig, TheLevelMenuFollowsAWindowThatChangesItsShape) {
    Boot();
    ToLevelMenu();
    Run(0.5);
    const GameObject* pages = E().Find("Pages");
    ASSERT_NE(pages, nullptr);
    const ScrollView* view = pages->GetComponent<ScrollView>();
    const ScrollSnapRect* pager = pages->GetComponent<ScrollSnapRect>();
    const GridLayout* grid = E().Find("List1.Grid")->GetComponent<GridLayout>();
    ASSERT_TRUE(pager->Initialised());
    const struct {
        Vec2 screen;
        float width;
        int columns;
    } shapes[] = {{{1920.0f, 1080.0f}, 1500.0f, 6}, {{1080.0f, 2400.0f}, 1080.0f, 4}, {{1080.0f, 1440.0f}, 1440.0f, 6}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.screen.x);
        E().SetScreenSize(shape.screen);
        Run(0.1);
        EXPECT_FLOAT_EQ(view->size.x, shape.width);
        EXPECT_EQ(grid->columns, shape.columns);
        ASSERT_EQ(pager->PagePositions().size(), 4u);
        EXPECT_FLOAT_EQ(pager->PagePositions()[0].x - pager->PagePositions()[1].x, shape.width) << "side by side";
        EXPECT_EQ(pager->CurrentPage(), 0);
        EXPECT_FLOAT_EQ(view->content->localPosition.x, pager->PagePositions()[0].x) << "on the page shown";
    }
}

// Before a language is chosen the main menu speaks the device's, and stores nothing.
TEST_F(GameRig, TheFirstMainMenuOnATurkishPhoneIsTurkish) {
    Boot("tr");
    UntilLogoGone();
    const GameObject* tagline = E().Find("Tagline");
    ASSERT_NE(tagline, nullptr);
    EXPECT_EQ(tagline->GetComponent<Text>()->text, Say(Language::Turkish, Word::Tagline));
    EXPECT_EQ(prefs.GetInt("LangState"), 0) << "the level menu makes the choice";
}

TEST_F(GameRig, TheCoverTakesEveryTapWhileALevelLoads) {
    Boot();
    ToLevelMenu();
    Press("Options");
    Run(0.3);
    Press("Level1");  // under the options panel: not reached
    // From is written when a level is chosen, so 0 shows that the panel above took the tap.
    EXPECT_EQ(prefs.GetInt("From"), 0);
    Press("CloseOptions");
    Run(1.0);
    Press("Level1");
    Press("Options");  // under the cover now
    // The usual 1.85 s shows that the tap on the cover neither cancelled the load nor delayed it.
    EXPECT_NEAR(RunUntilActive("Lvl11"), 1.85, 0.1);
}

TEST_F(GameRig, BackToTheMainMenuFadesTheMusicAndEndsIt) {
    Boot();
    ToLevelMenu();
    Press("Back");
    // The expected time is 34 / 30 + 1.85, about 2.98 s: the fade and the wait run one after the
    // other, not together.
    const double took = RunUntilActive("Main");
    // From -6 dB down to -40 dB at 30 dB a second, then the 1.85 s wait.
    EXPECT_NEAR(took, 34.0 / 30.0 + 1.85, 0.15);
    EXPECT_EQ(E().Find("bgs(Clone)"), nullptr);
}

// The back key in the one frame between the next scene's load and its start. By then the
// menu's camera is gone, so the swap must finish: stopped there, it left the menu without a
// camera and the next scene loaded behind it (a level running unseen, or a main menu whose
// play control pointed at a destroyed camera). One press is one scene's: the level menu's.
struct SwapCase {
    const char* name;
    const char* control;  // what leaves the level menu
    const char* next;     // the scene it leads to
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class BackDuringTheSwap : public GameRig, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(BackDuringTheSwap, LetsTheSwapFinish) {
    const SwapCase& c = GetParam();
    Boot();
    ToLevelMenu();
    Press(c.control);
    for (int frames = 0; E().FindScene(c.next) == nullptr; ++frames) {
        ASSERT_LT(frames, 300) << c.next << " never loaded";
        Run(0.01);
    }
    ASSERT_EQ(E().ActiveScene()->Name(), "MenuLvls");
    Back();
    EXPECT_FALSE(E().QuitRequested());
    ASSERT_GT(RunUntilActive(c.next, 5.0), -1.0);
    Run(0.01);
    EXPECT_EQ(E().FindScene("MenuLvls"), nullptr);
    ASSERT_NE(E().MainCamera(), nullptr);
    EXPECT_EQ(&E().MainCamera()->Object().GetScene(), E().ActiveScene());
    int copies = 0;
    for (int i = 0; i < E().SceneCount(); ++i) copies += E().SceneAt(i).Name() == c.next;
    EXPECT_EQ(copies, 1);
    // The press was the level menu's, active when the frame's input was read: the new scene
    // never hears it (a level would take it as its way back and the player would see it flash).
    Run(1.0);
    EXPECT_FALSE(E().QuitRequested());
    EXPECT_EQ(E().ActiveScene()->Name(), c.next);
    EXPECT_EQ(E().FindScene("MenuLvls"), nullptr);
    ASSERT_NE(E().MainCamera(), nullptr);
    EXPECT_EQ(&E().MainCamera()->Object().GetScene(), E().ActiveScene());
}

INSTANTIATE_TEST_SUITE_P(Menus, BackDuringTheSwap,
                         ::testing::Values(SwapCase{"ToALevel", "Level1", "Lvl11"},
                                           SwapCase{"ToTheMainMenu", "Back", "Main"}),
                         [](const auto& param) { return std::string(param.param.name); });

// A button clicks as it is tapped, among the sound effects (so switching them off silences
// it); a press that turns into a drag clicks nothing.
TEST_F(GameRig, ButtonsClickAmongTheSoundEffects) {
    Boot();
    ToLevelMenu();
    // Counts from the trace, which records a sound even when its group is silent. The space after
    // "tap" keeps out sounds whose names merely begin with those letters.
    const auto clicks = [&] {
        int n = 0;
        for (const TraceEvent& e : E().TraceEvents()) n += e.kind == "sound" && e.text.rfind("tap ", 0) == 0;
        return n;
    };
    // Presses made on the way to the level menu have clicked already, so later counts are taken
    // relative to this one.
    const int before = clicks();
    Press("Options");
    EXPECT_EQ(clicks(), before + 1);
    Press("SoundButton");
    EXPECT_EQ(clicks(), before + 2);
    EXPECT_EQ(Level("sfxs"), -80.0f) << "the clicks from here on are silent";
    Press("CloseOptions");
    const Button* level = FindButton("Level1");
    ASSERT_NE(level, nullptr);
    // The centre is worked out once, before the drag, so the finger starts on Level1 and every
    // later point is measured from there.
    const Vec2 at = ScreenRectOf(level->GetTransform(), level->size, E().ScreenSize()).center;
    Input& in = E().GetInput();
    in.Press(at);
    Run(0.01);
    // Moves left in six steps of 40, up to 240 from the start, with a frame after each, so the
    // game sees a moving finger and not a jump at the release.
    for (int i = 1; i <= 6; ++i) {
        const Vec2 p = at + Vec2{-40.0f * static_cast<float>(i), 0.0f};
        in.pointerPosition = p;
        Run(0.01);
    }
    in.Release();
    Run(0.01);
    // The three are Options, SoundButton and CloseOptions; the last one is counted though the
    // group is at -80 dB.
    EXPECT_EQ(clicks(), before + 3) << "the drag clicked nothing";
    EXPECT_EQ(prefs.GetInt("From"), 0) << "nor chose the level";
    for (const auto& o : E().ActiveScene()->Objects()) {
        if (o->Name() == "Click") {
            EXPECT_EQ(o->GetComponent<AudioSource>()->group, AudioGroup::Sfx);
        }
    }
}

// Follows the choice from the options panel through the level load to the level's own
// ScoreManager. The panel has to be closed first, or it would take the tap meant for Level1.
TEST_F(GameRig, TwoPlayersChosenInTheLevelMenuReachTheLevel) {
    Boot();
    ToLevelMenu();
    Press("Options");
    Run(0.3);
    Press("PlayersButton");
    EXPECT_EQ(E().Find("BotText")->GetComponent<Text>()->text, "two player mode");
    Press("CloseOptions");
    Run(0.5);
    Press("Level1");
    ASSERT_GT(RunUntilActive("Lvl11"), -1.0);
    Run(0.1);
    // sm is a static pointer, so it is checked before multi is read through it; the 0.1 s before
    // this lets the level start.
    ASSERT_NE(ScoreManager::sm, nullptr);
    EXPECT_TRUE(ScoreManager::sm->multi);
}

// A stored 3 marks each of the first three places as completed. That opens places 1 to 4, puts the
// mark on 4 alone and the done sign on 1 to 3; place 5 and those after it stay locked.
TEST_F(GameRig, CompletedLevelsUnlockTheNextInMenuOrder) {
    for (const char* key : {"Lvl11", "Lvl12", "Lvl13"}) prefs.SetInt(key, 3);
    Boot();
    ToLevelMenu();
    for (int i = 1; i <= 8; ++i) {
        Button* b = FindButton("Level" + std::to_string(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->interactable, i <= 4) << "level " << i;
        GameObject* marker = E().Find("Level" + std::to_string(i) + ".Next");
        EXPECT_EQ(marker != nullptr, i == 4) << "only the level after the last completed one is marked";
        GameObject* done = E().Find("Level" + std::to_string(i) + ".Done");
        EXPECT_EQ(done != nullptr, i <= 3);
    }
    Press("Level5");  // still locked
    // Longer than the 1.85 s a chosen level waits, so a load started by the locked button would
    // have shown by now.
    Run(2.5);
    EXPECT_EQ(E().ActiveScene()->Name(), "MenuLvls");
}

// Silence has several holders, here the tutorial and the pause. Ending the pause removes only its
// own hold; the listener's volume returns to 1 when the last one is released.
TEST_F(GameRig, OneEndingOfSilenceNeverUnmutesAnother) {
    Boot();
    ToLevelMenu();
    Silence& silence = E().GetSilence();
    silence.Hold("tutorial");
    E().SetPaused(true);
    EXPECT_EQ(mixer.ListenerVolume(), 0.0f);
    E().SetPaused(false);
    EXPECT_EQ(mixer.ListenerVolume(), 0.0f) << "the tutorial still holds its silence";
    silence.Release("tutorial");
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
}

TEST_F(GameRig, PauseInTheMenusMutesAndResumeRestores) {
    Boot();
    ASSERT_GT(RunUntilActive("Main"), -1.0);
    E().SetPaused(true);
    EXPECT_EQ(mixer.ListenerVolume(), 0.0f);
    E().SetPaused(false);
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
}

// --- the menu order ---------------------------------------------------------------------------

TEST(MenuOrder, AMissingLevelKeepsItsPlaceAndIsReported) {
    // The order file lists three keys, the second of them without a level file. Its entry stays
    // empty instead of being dropped, so the places after it don't shift.
    const LevelSetLoad set = LoadLevelDir(LOOPTRAIL_TEST_DATA_DIR "/menu");
    const MenuOrderLoad order = LoadMenuOrder(LOOPTRAIL_TEST_DATA_DIR "/menu/order.txt");
    ASSERT_FALSE(order.error) << *order.error;
    const MenuLevels menu = ArrangeMenu(order.keys, set);
    ASSERT_EQ(menu.entries.size(), 3u);
    EXPECT_TRUE(menu.entries[0].level);
    EXPECT_FALSE(menu.entries[1].level) << "no file for the second key";
    ASSERT_TRUE(menu.entries[2].level) << "the third level stays third";
    EXPECT_EQ(menu.entries[0].level->nextScene, "") << "its next level is missing: the panel leads to the menu";
    bool reported = false;
    // Any of the problems may name the key; the quotes in the search make it match the whole key
    // and not part of a longer one.
    for (const std::string& p : menu.problems) reported |= p.find("\"Gone\"") != std::string::npos;
    EXPECT_TRUE(reported);
}

// With 24 places to a pack, index 22 leads on to K23, while index 23 ends the first pack: nextPack
// is 1 and nextScene is empty. Index 24 opens the second pack, and its -1 means that no pack
// follows directly.
TEST(MenuOrder, TheLastLevelOfAPackLeadsToTheNextPack) {
    LevelSetLoad set;
    std::vector<std::string> keys;
    const LevelData base = *LoadLevelFile(LOOPTRAIL_TEST_DATA_DIR "/menu/a.json").level;
    for (int i = 0; i < 26; ++i) {
        LevelData l = base;
        // Each copy gets its own key and scene, since the menu pairs list and levels by key and
        // reads nextScene from the neighbour.
        l.key = l.scene = "K" + std::to_string(i);
        set.levels.push_back(l);
        keys.push_back(l.key);
    }
    const MenuLevels menu = ArrangeMenu(keys, set);
    EXPECT_EQ(menu.entries[22].level->nextScene, "K23");
    EXPECT_EQ(menu.entries[23].level->nextPack, 1);
    EXPECT_EQ(menu.entries[23].level->nextScene, "");
    EXPECT_EQ(menu.entries[24].level->nextPack, -1);
}

// Touch feel: a control shows it is under the finger from the frame the finger goes down,
// lets go when the finger slides off, and is not clicked by a release off it.
TEST_F(GameRig, AControlIsPressedUnderTheFingerAndLetGoWhenItSlidesOff) {
    Boot();
    ToLevelMenu();
    Run(1.0);
    Button* options = FindButton("Options");
    ASSERT_NE(options, nullptr);
    const Vec2 at = ScreenRectOf(options->GetTransform(), options->size, E().Fit()).center;
    E().GetInput().Press(at);
    E().Step(1.0f / 30.0f);
    EXPECT_TRUE(options->Pressed()) << "pressed in the frame the finger went down";
    E().GetInput().pointerPosition = {at.x, at.y + 300.0f};
    E().Step(1.0f / 30.0f);
    EXPECT_FALSE(options->Pressed()) << "the finger slid off";
    E().GetInput().pointerPosition = at;
    E().Step(1.0f / 30.0f);
    EXPECT_TRUE(options->Pressed()) << "and back on";
    E().GetInput().pointerPosition = {at.x, at.y + 300.0f};
    E().Step(1.0f / 30.0f);
    E().GetInput().Release();
    Run(0.1);
    EXPECT_FALSE(options->Pressed());
    EXPECT_FALSE(Find<MLvls>()->opP->ActiveSelf()) << "a release off the control clicks nothing";
    // A plain tap still opens the options.
    Press("Options");
    EXPECT_TRUE(Find<MLvls>()->opP->ActiveSelf());
}

struct LockedCase {
    const char* name;
    const char* language;
    const char* says;
};

class LockedTile : public GameRig, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(LockedTile, ShakesAndNamesTheLevelToCompleteFirst) {
    prefs.SetInt("Lvl11", 3);  // the first level done: the second is next, the fifth locked
    Boot(GetParam().language);
    ToLevelMenu();
    Run(1.0);
    Press("Level5");
    MLvls* menu = Find<MLvls>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->bottomTxt, nullptr);
    EXPECT_TRUE(menu->BText->ActiveSelf());
    EXPECT_EQ(menu->bottomTxt->text, GetParam().says);
    EXPECT_EQ(E().Announced(), GetParam().says) << "said aloud as it shows";
    const AnimationPlayer* shake = FindButton("Level5")->Object().GetComponent<AnimationPlayer>();
    ASSERT_NE(shake, nullptr);
    EXPECT_TRUE(shake->IsPlaying());
    EXPECT_NE(E().ActiveScene()->Name(), "Lvl15");
    Run(2.5);
    EXPECT_FALSE(menu->BText->ActiveSelf()) << "the message goes as the others do";
}

INSTANTIATE_TEST_SUITE_P(Languages, LockedTile,
                         ::testing::Values(LockedCase{"English", "en", "Complete level 2 first"},
                                           LockedCase{"Turkish", "tr", "Önce 2. bölümü tamamla"}),
                         [](const auto& param) { return std::string(param.param.name); });

// The pause panel over a level: the round's clock stands and the game is silent while it is
// up; resume goes on from there, the back key closes it without leaving the level.
class PausePanel : public GameRig {
protected:
    // Into the second level, its intro under way.
    void IntoALevel() {
        prefs.SetInt("Lvl11", 3);
        prefs.SetInt("tutos", 1);
        prefs.SetInt("tutot", 1);
        Boot();
        game->Assets().intros->MarkSeen("junction");  // the second level's card seen before
        ToLevelMenu();
        Run(1.0);
        Press("Level2");
        ASSERT_GT(RunUntilActive("Lvl12"), -1.0);
        Run(0.3);
    }
    AnimationPlayer* Intro() {
        GameObject* o = E().ActiveScene()->FindObject("Intro");
        return o != nullptr ? o->GetComponent<AnimationPlayer>() : nullptr;
    }
    // Up and not on its way out (it fades away once closed).
    bool PanelUp() {
        const GameObject* panel = E().Find("PausePanel");
        const Panel* p = panel != nullptr ? panel->GetComponent<Panel>() : nullptr;
        return panel != nullptr && panel->ActiveInHierarchy() && p != nullptr && !p->closing;
    }
};

TEST_F(PausePanel, HoldsTheRoundStillAndSilentAndTheBackKeyClosesIt) {
    IntoALevel();
    AnimationPlayer* intro = Intro();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(intro->IsPlaying());
    Press("Pause");
    ASSERT_TRUE(PanelUp());
    EXPECT_TRUE(E().GetSilence().Silent());
    const float at = intro->PlayTime();
    Run(3.0);
    EXPECT_FLOAT_EQ(intro->PlayTime(), at) << "the level's clock stood still";
    EXPECT_TRUE(E().GetSilence().Silent());
    Back();
    EXPECT_FALSE(PanelUp());
    EXPECT_FALSE(E().GetSilence().Silent());
    Run(0.6);
    EXPECT_EQ(E().ActiveScene()->Name(), "Lvl12") << "the back press closing the panel is used up there";
    EXPECT_GT(intro->PlayTime(), at) << "and the level goes on";

    Press("Pause");
    ASSERT_TRUE(PanelUp());
    Press("Resume");
    EXPECT_FALSE(PanelUp());
    Press("Pause");
    Press("PauseLevels");
    EXPECT_FALSE(PanelUp());
    EXPECT_GT(RunUntilActive("MenuLvls"), -1.0);
}

TEST_F(PausePanel, WhoseTurnItIsIsSaidAloud) {
    IntoALevel();
    Run(2.5);  // the spots are shown and white is to place
    EXPECT_EQ(E().Announced(), "Your turn");
}

// Closed, the panel fades away with the close motion; while it does, it takes no taps, so the
// pause control under it answers at once, and showing it again stops the close.
TEST_F(PausePanel, ClosesEasedAndWhatLiesUnderItAnswersAtOnce) {
    IntoALevel();
    Press("Pause");
    Run(kOpenTime);
    const GameObject* panel = E().Find("PausePanel");
    ASSERT_NE(panel, nullptr);
    Press("Resume");
    Run(0.05);
    const Panel* group = panel->GetComponent<Panel>();
    ASSERT_TRUE(panel->ActiveInHierarchy()) << "still fading";
    EXPECT_TRUE(group->closing);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    Run(kCloseTime + 0.05);
    EXPECT_FALSE(panel->ActiveInHierarchy()) << "gone once the close motion ends";

    Press("Pause");
    Run(kOpenTime);
    Press("Resume");
    Press("Pause");  // during the close: the control under the panel takes the tap
    EXPECT_TRUE(PanelUp());
    Run(kCloseTime + 0.3);
    EXPECT_TRUE(PanelUp()) << "shown again, it stays up";
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

// Every panel, card and banner opens with the same eased motion, within a quarter second.
TEST_F(PausePanel, EveryPanelCardAndBannerOpensWithTheEasedMotion) {
    IntoALevel();
    for (const char* name : {"PausePanel", "HouseAd", "Achievements", "SaveBanner.Card", "AchievementBanner",
                             "MechanicCard", "RoundOver", "LevelComplete", "Review"}) {
        SCOPED_TRACE(name);
        const GameObject* o = nullptr;  // shown or not
        for (int i = 0; i < E().SceneCount() && o == nullptr; ++i) {
            for (const auto& each : E().SceneAt(i).Objects()) {
                if (each->Name() == name) o = each.get();
            }
        }
        ASSERT_NE(o, nullptr);
        const AnimationPlayer* open = o->GetComponent<AnimationPlayer>();
        ASSERT_NE(open, nullptr);
        const AnimationTrack* alpha = nullptr;
        for (const AnimationTrack& t : open->clip.tracks) {
            if (t.property == AnimatedProperty::Alpha) alpha = &t;
        }
        ASSERT_NE(alpha, nullptr);
        ASSERT_GE(alpha->keys.size(), 2u);
        const AnimationKey& shown = alpha->keys[1];
        EXPECT_FLOAT_EQ(shown.value, 1.0f);
        EXPECT_LE(shown.time, 0.25f);
        EXPECT_EQ(shown.curve, Curve::EaseOut) << "eased, not linear";
    }
}

TEST_F(PausePanel, RestartingAnUndecidedRoundStartsANewRun) {
    IntoALevel();
    prefs.SetInt("RRow", 4);  // a streak under way, black's meter half full
    prefs.SetFloat("csb", 0.5f);
    const Scene* before = E().ActiveScene();
    const uint64_t intro = Intro()->Id();
    Press("Pause");
    Press("RestartLevel");
    EXPECT_FALSE(PanelUp());
    Run(1.5);
    ASSERT_EQ(E().ActiveScene()->Name(), "Lvl12");
    EXPECT_TRUE(E().ActiveScene() != before || Intro()->Id() != intro) << "the level was loaded again";
    EXPECT_EQ(prefs.GetInt("RRow"), 0);
    EXPECT_EQ(prefs.GetFloat("csb"), 0.0f);
}

// The options' switches say their state in words beside the icon, alike, in the menu's
// language, and change with a press; the other-language hint goes once the game is Turkish.
struct SwitchCase {
    const char* name;
    const char* row;
    const char* before;
    const char* after;
};

class OptionSwitches : public GameRig, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(OptionSwitches, SayOnOrOffAndChangeWithAPress) {
    Boot();
    ToLevelMenu();
    Press("Options");
    Run(0.3);
    const std::string state = std::string(GetParam().row) + ".State";
    auto says = [&] {
        GameObject* o = E().Find(state);
        return o != nullptr ? o->GetComponent<Text>()->text : std::string("(none)");
    };
    EXPECT_EQ(says(), GetParam().before);
    Press(GetParam().row);
    Run(0.1);
    EXPECT_EQ(says(), GetParam().after);
    Press("LanguageButton");
    Run(0.1);
    EXPECT_EQ(says(), std::string(GetParam().after) == "On" ? "Açık" : "Kapalı");
}

INSTANTIATE_TEST_SUITE_P(Rows, OptionSwitches,
                         ::testing::Values(SwitchCase{"SoundEffects", "SoundButton", "On", "Off"},
                                           SwitchCase{"Music", "MusicButton", "On", "Off"},
                                           SwitchCase{"TwoPlayers", "PlayersButton", "Off", "On"},
                                           SwitchCase{"NoAds", "NoAdsButton", "Off", "On"},
                                           SwitchCase{"LargerText", "LargerTextButton", "Off", "On"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Larger text: every text a quarter larger as soon as the switch is pressed, and back.
TEST_F(GameRig, LargerTextDrawsEveryTextAQuarterLargerAtOnce) {
    Boot();
    ToLevelMenu();
    Press("Options");
    Run(0.3);
    const Text* title = E().Find("OptionsTitle")->GetComponent<Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->DrawnSize(), 64.0f);
    Press("LargerTextButton");
    EXPECT_FLOAT_EQ(title->DrawnSize(), 80.0f);
    Press("LargerTextButton");
    EXPECT_FLOAT_EQ(title->DrawnSize(), 64.0f);
}

TEST_F(GameRig, TheOtherLanguageHintGoesOnceTheGameIsTurkish) {
    prefs.SetInt("LangState", 2);
    Boot();
    ToLevelMenu();
    Press("Options");
    Run(0.3);
    GameObject* hint = E().Find("Supp");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->GetComponent<Text>()->text, "Türkçe için dile dokun");
    Press("LanguageButton");
    Run(0.1);
    EXPECT_TRUE(hint->GetComponent<Text>()->text.empty() || !hint->ActiveInHierarchy());
}

// The achievements say how far their counters have come, and an unlock in play shows a
// short banner at the top.
TEST_F(GameRig, CountedAchievementsShowTheirProgressAndAnUnlockShowsABanner) {
    prefs.SetInt("RoundT", 37);
    prefs.SetInt("RRow", 4);
    Boot();
    ToLevelMenu();
    Run(2.0);  // signed in
    Press("Achievements");
    Run(0.5);
    auto text = [&](const std::string& name) {
        GameObject* o = E().Find(name);
        return o != nullptr ? o->GetComponent<Text>()->text : std::string("(none)");
    };
    EXPECT_EQ(text("Achievement1.State"), "37 / 100 rounds");
    EXPECT_EQ(text("Achievement5.State"), "0 / 10 levels");
    EXPECT_EQ(text("Achievement9.State"), "4 / 10 in a row");
    EXPECT_EQ(text("Achievement14.State"), "Locked") << "a pack is not counted";
    Back();
    Run(0.5);

    const Achievement& firstPack = AchievementTable()[13];
    ReportAchievement(E(), firstPack.id);
    Run(0.5);
    GameObject* banner = E().Find("AchievementBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(text("AchievementBanner.Text"), "Achievement unlocked: First pack");
    Run(3.0);
    EXPECT_FALSE(banner->ActiveSelf()) << "it goes by itself";
}

// A mechanic introduced where it first appears: the second level is the first with a
// junction. Its card comes once, takes the board's taps, and a back press closes it without
// leaving the level.
TEST_F(GameRig, TheFirstLevelWithAJunctionIntroducesItOnce) {
    prefs.SetInt("Lvl11", 3);
    Boot();
    ToLevelMenu();
    Run(1.0);
    Press("Level2");
    ASSERT_GT(RunUntilActive("Lvl12"), -1.0);
    Run(2.5);
    GameObject* card = E().ActiveScene()->FindObject("MechanicCard");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ActiveInHierarchy());
    EXPECT_EQ(E().ActiveScene()->FindObject("MechanicCard.Line")->GetComponent<Text>()->text,
              "A junction belongs to whoever reaches it first");
    // White's dot is awaited; a tap on a free spot under the card places nothing.
    TurnBasedPlace* round = Find<TurnBasedPlace>();
    ASSERT_NE(round, nullptr);
    Camera* camera = E().MainCamera();
    ASSERT_NE(camera, nullptr);
    GameObject* spot = nullptr;
    for (const auto& o : E().ActiveScene()->Objects()) {
        if (o->tag == "Respawn" && o->ActiveInHierarchy()) spot = o.get();
    }
    ASSERT_NE(spot, nullptr);
    auto awaited = [&] { return !round->Pressedt() || round->Secondt() || round->Third(); };
    for (int i = 0; i < 100 && !awaited(); ++i) Run(0.05);
    ASSERT_TRUE(awaited()) << "white's dot is awaited by now";
    E().GetInput().Press(camera->WorldToScreen(spot->GetTransform().Position().Xy()));
    Run(0.05);
    E().GetInput().Release();
    Run(0.1);
    EXPECT_TRUE(awaited()) << "no dot went down under the card";
    Back();
    Run(1.0);
    EXPECT_FALSE(card->ActiveInHierarchy());
    EXPECT_EQ(E().ActiveScene()->Name(), "Lvl12") << "the back press closing the card is used up there";
    EXPECT_TRUE(game->Assets().intros->Seen("junction"));

    // Once: the next entry shows none.
    Back();
    ASSERT_GT(RunUntilActive("MenuLvls"), -1.0);
    Run(1.0);
    Press("Level2");
    ASSERT_GT(RunUntilActive("Lvl12"), -1.0);
    Run(2.5);
    EXPECT_FALSE(E().ActiveScene()->FindObject("MechanicCard")->ActiveInHierarchy());
}

TEST(Introductions, EachMechanicIsIntroducedOnTheFirstLevelThatShowsItAfterTheGuidedOne) {
    LevelData guided;
    guided.key = "A";
    guided.tutorial = LevelTutorial::FirstLevel;
    guided.spots.push_back({"s", {}, "secfloor"});
    LevelData junction;
    junction.key = "B";
    junction.junctions.push_back({});
    LevelData both;
    both.key = "C";
    both.spots.push_back({"x", {}, "NonPlable"});
    both.spots.push_back({"y", {}, "secfloor"});
    both.junctions.push_back({});
    LevelData single;
    single.key = "D";
    single.kind = LevelKind::SinglePlacement;
    single.stars.push_back({});
    const auto first = FirstAppearances({&guided, &junction, &both, &single});
    EXPECT_EQ(first.count("A"), 0u);
    EXPECT_EQ(first.at("B"), (std::vector<Mechanic>{Mechanic::Junctions}));
    EXPECT_EQ(first.at("C"), (std::vector<Mechanic>{Mechanic::CrossedSpots, Mechanic::UpperFloor}));
    EXPECT_EQ(first.at("D"), (std::vector<Mechanic>{Mechanic::Stars, Mechanic::SinglePlacement}));
}

TEST(Introductions, WhatWasSeenIsKeptBesideTheSaveAndADamagedFileShowsThemAgain) {
    const std::string save = ::testing::TempDir() + "intro-save.json";
    const std::string file = IntroFlags::PathBeside(save);
    EXPECT_EQ(file, ::testing::TempDir() + "intro-save.intros.json");
    std::remove(file.c_str());
    {
        IntroFlags flags(file);
        EXPECT_FALSE(flags.Seen("star"));
        flags.MarkSeen("star");
    }
    EXPECT_TRUE(IntroFlags(file).Seen("star"));
    EXPECT_FALSE(IntroFlags(file).Seen("junction"));
    std::ofstream(file) << "{\"seen\": [\"st";
    EXPECT_FALSE(IntroFlags(file).Seen("star"));
    std::remove(file.c_str());
}

struct OrderFault {
    const char* name;
    const char* text;
    const char* says;
};

void PrintTo(const OrderFault& c, std::ostream* os) { *os << c.name; }

class MenuOrderFaults : public ::testing::TestWithParam<OrderFault> {};

TEST_P(MenuOrderFaults, ARefusedListNamesTheFileAndLine) {
    const std::string file = ::testing::TempDir() + "order-" + GetParam().name + ".txt";
    {
        // The inner block closes the stream, so the text is written out before LoadMenuOrder opens
        // the file.
        std::ofstream out(file);
        out << GetParam().text;
    }
    const MenuOrderLoad load = LoadMenuOrder(file);
    ASSERT_TRUE(load.error);
    EXPECT_NE(load.error->find(file), std::string::npos) << *load.error;
    EXPECT_NE(load.error->find(GetParam().says), std::string::npos) << *load.error;
}

INSTANTIATE_TEST_SUITE_P(MenuOrder, MenuOrderFaults,
                         ::testing::Values(OrderFault{"Twice", "Lvl11\nLvl12\nLvl11\n", ":3: \"Lvl11\" is listed twice"},
                                           OrderFault{"Empty", "# nothing\n\n", "lists no level"},
                                           OrderFault{"TwoOnALine", "Lvl11 Lvl12\n", ":1: one level key per line"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lt

namespace lt {
namespace {

// Reduced motion, over the menus and the start of a level: while the switch is on, no clip
// that plays moves what it plays on (a locked tile's shake, the next level's mark, the intro,
// the mechanic card, the panels, the hint's pulse): only fades play; with it off the same walk
// sees them move.
class ReducedMotion : public GameRig, public ::testing::WithParamInterface<bool> {
protected:
    struct Pose {
        Vec3 position, scale;
        float rotation = 0.0f, fill = 1.0f;
        bool operator==(const Pose&) const = default;
    };
    static Pose PoseOf(const GameObject& o) {
        const Transform& t = o.GetTransform();
        const Image* image = o.GetComponent<Image>();
        return {t.localPosition, t.localScale, t.localRotation, image != nullptr ? image->fillAmount : 1.0f};
    }
    // Steps frame by frame; an object whose clip plays through two frames and whose pose
    // changed between them moved.
    void Watch(double seconds) {
        const double until = E().GetTime().time + seconds;
        while (E().GetTime().time + 1e-9 < until) {
            std::map<uint64_t, Pose> before;
            ForEachLiveObject(E(), [&](const GameObject& o) {
                const AnimationPlayer* clip = o.GetComponent<AnimationPlayer>();
                if (clip != nullptr && clip->IsPlaying()) before[o.Id()] = PoseOf(o);
            });
            E().Step(1.0f / static_cast<float>(E().GetTime().targetFrameRate));
            ForEachLiveObject(E(), [&](const GameObject& o) {
                const AnimationPlayer* clip = o.GetComponent<AnimationPlayer>();
                const auto was = before.find(o.Id());
                if (clip == nullptr || !clip->IsPlaying() || was == before.end()) return;
                if (!(PoseOf(o) == was->second)) moved.insert(o.Name());
            });
        }
    }
    std::set<std::string> moved;
};

TEST_P(ReducedMotion, NoClipMovesAnythingWhileTheSwitchIsOn) {
    const bool reduce = GetParam();
    prefs.SetInt(kReduceMotionKey, reduce ? 1 : 0);
    prefs.SetInt("Lvl11", 3);  // the second level next, the fifth locked
    prefs.SetInt("tutos", 1);
    prefs.SetInt("tutot", 1);
    Boot();
    UntilLogoGone();
    Press("Start");
    ASSERT_GT(RunUntilActive("MenuLvls"), -1.0);
    Watch(1.0);
    Press("Level5");  // locked: it shakes
    Watch(1.0);
    Press("Options");
    Watch(0.5);
    Press("CloseOptions");
    Watch(0.5);
    Press("Level2");
    ASSERT_GT(RunUntilActive("Lvl12"), -1.0);
    Watch(3.0);  // the intro and the junction's card
    Press("MechanicCard.Close");
    Watch(1.5);
    Press("Hint");  // the hint's ring round the spot to take
    Watch(2.5);
    if (reduce) {
        EXPECT_TRUE(moved.empty()) << "moved: " << ::testing::PrintToString(moved);
    } else {
        for (const char* name : {"Level5", "Level2.Next", "Intro", "HintMarkWave"}) EXPECT_TRUE(moved.count(name) != 0) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Switch, ReducedMotion, ::testing::Bool(),
                         [](const auto& param) { return std::string(param.param ? "On" : "Off"); });

}  // namespace
}  // namespace lt

namespace lt {
namespace {

// The "more" page's controls are of one height, and a pair of half tiles is exactly as wide as
// a full row, their outer edges on its edges, one gap between every two rows.
TEST_F(GameRig, TheMorePagesRowsLineUp) {
    Boot();
    ToLevelMenu();
    const GameObject* page = E().Find("PageMore");
    ASSERT_NE(page, nullptr);
    struct Placed {
        std::string name;
        float left, right, bottom, top;
    };
    std::vector<Placed> rows;
    for (const Transform* child : page->GetTransform().Children()) {
        const Button* b = child->Object().GetComponent<Button>();
        if (b == nullptr) continue;
        const Vec3 at = child->localPosition;
        rows.push_back({child->Object().Name(), at.x - b->size.x * 0.5f, at.x + b->size.x * 0.5f, at.y - b->size.y * 0.5f,
                        at.y + b->size.y * 0.5f});
    }
    ASSERT_EQ(rows.size(), 10u) << "two own-level tiles, three rows, four games, the credits";
    const Placed& full = rows[2];  // "Write to us"
    ASSERT_EQ(full.name, "EmailUs");
    std::set<float> tops;
    for (const Placed& r : rows) {
        EXPECT_FLOAT_EQ(r.top - r.bottom, full.top - full.bottom) << r.name << " is of another height";
        const bool leftEdge = std::fabs(r.left - full.left) < 0.01f, rightEdge = std::fabs(r.right - full.right) < 0.01f;
        EXPECT_TRUE(leftEdge || rightEdge) << r.name << " stands off the rows' edges";
        tops.insert(r.top);
    }
    // A pair shares its row, with the same gap between its tiles as between two rows.
    const float gap = rows[0].bottom - rows[2].top;
    EXPECT_GT(gap, 0.0f);
    EXPECT_FLOAT_EQ(rows[1].left - rows[0].right, gap);
    EXPECT_FLOAT_EQ(rows[3].bottom - rows[4].top, gap) << "Follow us and Our news";
    EXPECT_EQ(tops.size(), 7u) << "seven rows";
}

// The achievements lie between the header and Back: all sixteen in view with the usual text
// on a screen as tall as the design, and with larger text taller rows in a list that scrolls.
struct AchievementListCase {
    const char* name;
    int largerText;
    bool scrolls;
};

class AchievementList : public GameRig, public ::testing::WithParamInterface<AchievementListCase> {};

TEST_P(AchievementList, LiesBetweenTheHeaderAndBack) {
    prefs.SetInt("LargerText", GetParam().largerText);
    Boot();
    ToLevelMenu();
    Run(2.0);  // signed in
    Press("Achievements");
    Run(0.5);
    const ScrollView* list = E().Find("Achievements.List")->GetComponent<ScrollView>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ScrollsVertically(), GetParam().scrolls);
    const ScreenRect view = list->ViewRect();
    const Button* back = FindButton("AchievementsBack");
    const ScreenRect backRect = ScreenRectOf(back->GetTransform(), back->size, E().ScreenSize());
    const Text* profile = E().Find("Achievements.Profile")->GetComponent<Text>();
    const ScreenRect profileAt = ScreenRectOf(profile->GetTransform(), {}, E().ScreenSize());
    // Screen y grows downwards.
    EXPECT_LT(view.center.y + view.halfSize.y, backRect.center.y - backRect.halfSize.y) << "clear of Back";
    EXPECT_GT(view.center.y - view.halfSize.y, profileAt.center.y + profile->DrawnSize() * 0.6f) << "clear of the header";
    // A row's name and its line keep apart, and a line keeps clear of the next row's name.
    const float name = E().Find("Achievement1.Name")->GetComponent<Text>()->DrawnSize() * 1.17f;
    const float line = E().Find("Achievement1.Description")->GetComponent<Text>()->DrawnSize() * 1.17f;
    const float nameY = E().Find("Achievement1.Name")->GetTransform().localPosition.y;
    const float lineY = E().Find("Achievement1.Description")->GetTransform().localPosition.y;
    const float step = E().Find("Achievement1")->GetTransform().localPosition.y - E().Find("Achievement2")->GetTransform().localPosition.y;
    EXPECT_GE(nameY - lineY + 6.0f, (name + line) * 0.5f);
    EXPECT_GE(step - (nameY - lineY) + 6.0f, (name + line) * 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Texts, AchievementList,
                         ::testing::Values(AchievementListCase{"UsualText", 0, false}, AchievementListCase{"LargerText", 1, true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lt
