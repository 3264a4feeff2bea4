// The game services where the player meets them: the sign-in at the level menu's start and
// the pack check of a 72-level menu, the achievements control and its screen over the menu,
// the no-ads control, and a sign-in that outlives the menu that asked for it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ads/ad_mngr.h"
#include "app/game.h"
#include "menus/mlvls.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "scoring/achievements.h"
#include "scoring/achievements_screen.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
namespace ids = AchievementIds;

// A menu of 72 places, three packs of 24: the test's one level first, the rest without files
// (they keep their places, and their stored values are read like any other).
class MenuServicesRig : public ::testing::Test {
protected:
    // The order file's name carries the process id, so test processes running side by side don't
    // overwrite each other's list. The log is shared by the whole process, and Logged counts every
    // line in it, so it is emptied before each test.
    MenuServicesRig() {
        Log::Clear();
        order_ = fs::temp_directory_path() / ("looptrail-order72-" + std::to_string(::getpid()) + ".txt");
        std::ofstream out(order_);
        out << "First\n";
        for (int i = 2; i <= 72; ++i) out << "K" << i << "\n";
    }
    ~MenuServicesRig() override { fs::remove(order_); }

    void Boot(LocalProfileOptions profile = {}) {
        GameConfig config;
        config.prefs = &prefs;
        config.mixer = &mixer;
        config.levelDir = LOOPTRAIL_TEST_DATA_DIR "/menu";
        config.menuOrderFile = order_.string();
        config.profile = profile;
        std::string error;
        game = Game::Create(config, error);
        ASSERT_TRUE(game) << error;
        game->Boot();
    }
    Engine& E() { return game->GetEngine(); }
    void Run(double seconds) {
        const double until = E().GetTime().time + seconds;
        while (E().GetTime().time + 1e-9 < until && !E().QuitRequested()) {
            E().Step(1.0f / static_cast<float>(E().GetTime().targetFrameRate));
        }
    }
    void RunUntilActive(const std::string& scene) {
        for (int i = 0; i < 2000; ++i) {
            if (E().ActiveScene() != nullptr && E().ActiveScene()->Name() == scene) return;
            E().Step(1.0f / 30.0f);
        }
        FAIL() << scene << " never became active";
    }
    void Tap(Vec2 screen) {
        E().GetInput().Press(screen);
        Run(0.04);
        E().GetInput().Release();
        Run(0.04);
    }
    void Press(const std::string& name) {
        GameObject* o = E().Find(name);
        ASSERT_NE(o, nullptr) << name;
        const Button* b = o->GetComponent<Button>();
        ASSERT_NE(b, nullptr) << name;
        Tap(ScreenRectOf(b->GetTransform(), b->size, E().ScreenSize()).center);
    }
    void ToLevelMenu() {
        RunUntilActive("Main");
        Run(1.0);  // the logo fades over the main menu first
        Press("Start");
        RunUntilActive("MenuLvls");
    }
    int Logged(const std::string& text) const {
        int n = 0;
        for (const LogLine& l : Log::Lines()) n += l.text == text;
        return n;
    }
    AchievementsScreen* Screen() {
        GameObject* o = E().Find("AchievementsScreen");
        return o != nullptr ? o->GetComponent<AchievementsScreen>() : nullptr;
    }

    fs::path order_;
    PrefStore prefs;
    Mixer mixer;
    // Declared last so that it is destroyed first: the game was given pointers to the store and
    // the mixer above.
    std::unique_ptr<Game> game;
};

// With packs of 24, places 24, 48 and 72 end the three packs. The stored 3 and 5 count as
// completed and the 2 does not, so two reports are expected, for packs 1 and 3. The values are
// stored before the sign-in ends, 0.6 s after it starts.
TEST_F(MenuServicesRig, TheLevelMenuSignsInThenReportsThePacksWhoseLastLevelIsCompleted) {
    prefs.SetInt("K24", 3);
    prefs.SetInt("K48", 2);  // played, not completed
    prefs.SetInt("K72", 5);
    Boot({.signedIn = false, .signInDelay = 0.6});
    ToLevelMenu();
    EXPECT_FALSE(game->Profile()->IsSignedIn()) << "the sign-in takes its time";
    Run(1.0);
    EXPECT_TRUE(game->Profile()->IsSignedIn());
    EXPECT_EQ(Logged("Reported achievement"), 2);
    const auto& unlocked = game->Profile()->Unlocked();
    EXPECT_EQ(unlocked.count(ids::achievement_package_1), 1u);
    EXPECT_EQ(unlocked.count(ids::achievement_package_2), 0u);
    EXPECT_EQ(unlocked.count(ids::achievement_package_3), 1u);
}

// The sum of both messages must be zero: a failed sign-in doesn't even try to report, although K24
// would qualify.
TEST_F(MenuServicesRig, AFailedSignInLeavesThePacksUnreported) {
    prefs.SetInt("K24", 3);
    Boot({.signedIn = false, .signInDelay = 0.2, .signInFails = true});
    ToLevelMenu();
    Run(1.0);
    EXPECT_FALSE(game->Profile()->IsSignedIn());
    EXPECT_TRUE(game->Profile()->Unlocked().empty());
    EXPECT_EQ(Logged("Reported achievement") + Logged("Failed to report achievement"), 0);
}

// The 4 s delay outlasts the way into the level, so the sign-in ends when MenuLvls is no longer
// there. The profile belongs to the game and still becomes signed in; only the pack check is lost.
TEST_F(MenuServicesRig, ASignInThatCompletesAfterTheMenuIsGoneReportsNothing) {
    prefs.SetInt("K24", 3);
    Boot({.signedIn = false, .signInDelay = 4.0});
    ToLevelMenu();
    Press("Level1");
    RunUntilActive("First");
    Run(4.0);
    EXPECT_TRUE(game->Profile()->IsSignedIn());
    EXPECT_EQ(Logged("Reported achievement"), 0) << "the menu that asked is gone";
}

TEST_F(MenuServicesRig, TheAchievementsControlOpensTheScreenWhichTakesTapsAndTheBackKey) {
    prefs.SetInt("K24", 3);
    Boot({.signedIn = false, .signInDelay = 0.3});
    ToLevelMenu();
    Press("Achievements");
    AchievementsScreen* screen = Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->IsOpen());
    Run(0.5);  // the sign-in the control started, then the pack report
    ASSERT_EQ(screen->rows.size(), 16u);
    EXPECT_EQ(screen->rows[13].name->text, "First pack");
    EXPECT_NE(screen->rows[13].state->text, "Locked") << "unlocked while the screen is up";
    EXPECT_EQ(screen->rows[0].state->text, "0 / 100 rounds") << "a counted one says how far it has come";
    EXPECT_EQ(screen->summary->text, "1 of 16 unlocked");

    // The options control lies under the screen: the tap reaches only the screen.
    Press("Options");
    EXPECT_EQ(E().Find("OptionsPanel"), nullptr) << "the options panel stays closed";
    // The back key closes the screen and goes no further: no quit message, no count.
    E().GetInput().backDown = true;
    Run(0.04);
    EXPECT_FALSE(screen->IsOpen());
    const MLvls* menu = E().Find("Menu")->GetComponent<MLvls>();
    EXPECT_EQ(menu->Count(), 0.0f);
    ASSERT_NE(menu->BText, nullptr);
    EXPECT_FALSE(menu->BText->ActiveSelf());

    // And its own back control.
    Press("Achievements");
    ASSERT_TRUE(screen->IsOpen());
    Press("AchievementsBack");
    EXPECT_FALSE(screen->IsOpen());
    EXPECT_EQ(E().ActiveScene()->Name(), "MenuLvls");
}

// Without game services the cup cannot open anything: it says why, in the menu's language.
struct CupCase {
    const char* name;
    int language;  // LangState
    const char* message;
};

class CupWithoutServices : public MenuServicesRig, public ::testing::WithParamInterface<CupCase> {};

TEST_P(CupWithoutServices, SaysTheAchievementsAreNotAvailable) {
    const CupCase& c = GetParam();
    prefs.SetInt("LangState", c.language);
    GameConfig config;
    config.prefs = &prefs;
    config.mixer = &mixer;
    config.levelDir = LOOPTRAIL_TEST_DATA_DIR "/menu";
    config.menuOrderFile = order_.string();
    config.withoutGameServices = true;
    std::string error;
    game = Game::Create(config, error);
    ASSERT_TRUE(game) << error;
    game->Boot();
    ToLevelMenu();
    Run(3.0);  // past the menu's own messages
    Press("Achievements");
    const MLvls* menu = E().Find("Menu")->GetComponent<MLvls>();
    ASSERT_NE(menu->BText, nullptr);
    EXPECT_TRUE(menu->BText->ActiveSelf());
    ASSERT_NE(menu->bottomTxt, nullptr);
    EXPECT_EQ(menu->bottomTxt->text, c.message);
    EXPECT_EQ(Screen(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Menus, CupWithoutServices,
                         ::testing::Values(CupCase{"English", 2, "Achievements are not available on this device"},
                                           CupCase{"Turkish", 1, "Başarımlar bu cihazda kullanılamıyor"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MenuServicesRig, TheNoAdsControlHoldsForTheRestOfTheRun) {
    Boot();
    ToLevelMenu();
    const AdMngr* ads = E().FindScene("LogoFadeR")->RootObjects().front()->GetComponent<AdMngr>();
    ASSERT_NE(ads, nullptr);
    Press("Options");
    Run(0.3);
    Press("NoAdsButton");
    EXPECT_EQ(ads->raInt, 1);
    Run(0.1);
    GameObject* row = E().Find("NoAdsButton");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->GetComponent<Button>()->interactable) << "it cannot be undone";
    GameObject* state = E().Find("NoAdsButton.State");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetComponent<Text>()->text, "On") << "it says so, as the switches do";
}

// The day loses its leading zero, 01 to 1, and the flag picks the Turkish month name. Text that
// isn't a date, or has a month 13, comes back unchanged.
TEST(AchievementDates, TheScreenShowsTheDayInEitherLanguage) {
    EXPECT_EQ(UnlockDate("2025-03-14T09:26:53Z", false), "14 Mar 2025");
    EXPECT_EQ(UnlockDate("2025-08-01T00:00:00Z", true), "1 Ağustos 2025");
    EXPECT_EQ(UnlockDate("yesterday", false), "yesterday");
    EXPECT_EQ(UnlockDate("2025-13-01T00:00:00Z", false), "2025-13-01T00:00:00Z");
}

}  // namespace
}  // namespace lt
