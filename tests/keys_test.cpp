// The whole game with keys alone: from launch, Tab and Enter reach the first level and
// complete it, and on every menu Tab reaches every control a finger could press. Nothing
// here touches the pointer: a press is Enter on what the focus holds.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/offscreen.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/key_focus.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace lt {
namespace {

class KeysOnly : public ::testing::Test {
protected:
    void SetUp() override {
        GameConfig config;
        config.prefs = &prefs;
        config.mixer = &mixer;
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
    void Key(int step, bool enter = false) {
        E().GetInput().focusStep = step;
        E().GetInput().activate = enter;
        Run(0.1);
    }
    std::string Focused() {
        const FocusItem* f = E().GetKeyFocus().Focused();
        return f != nullptr ? f->name : "";
    }
    // Tabs on until the focus holds the named item (at most once round the screen) and presses it.
    bool PressWithKeys(const std::string& name) {
        for (int i = 0; i < 64; ++i) {
            Key(1);
            if (Focused() == name) {
                Key(0, true);
                Run(0.2);
                return true;
            }
        }
        return false;
    }
    // Tab once round the screen: every item the focus reached.
    std::set<std::string> TabRound() {
        std::set<std::string> seen;
        Key(1);
        const std::string first = Focused();
        for (int i = 0; i < 200 && !first.empty(); ++i) {
            seen.insert(Focused());
            Key(1);
            if (Focused() == first) break;
        }
        return seen;
    }
    // What a finger could press now: the interactable buttons a tap at their centre reaches.
    std::set<std::string> Pressable() {
        std::set<std::string> names;
        for (const FocusItem& item : FocusItems(E())) {
            if (!item.round) names.insert(item.name);
        }
        return names;
    }

    PrefStore prefs;
    Mixer mixer;
    std::unique_ptr<Game> game;
};

TEST_F(KeysOnly, LaunchToTheFirstLevelAndThroughIt) {
    Run(3.0);
    ASSERT_TRUE(PressWithKeys("Start"));
    Run(5.0);
    ASSERT_TRUE(PressWithKeys("Level1"));
    Run(4.0);
    ASSERT_EQ(E().ActiveScene()->Name(), "Lvl11");
    // The guided level: its pages go on with Enter, its spots take dots with Enter, until its
    // result panel offers the next level.
    bool completed = false;
    // Tab goes past the round's own controls (pause, hint, review) to what plays it on.
    const std::set<std::string> passedBy = {"Pause", "Hint", "ReviewButton"};
    for (int i = 0; i < 60 && !completed; ++i) {
        Key(1);
        for (int k = 0; k < 8 && passedBy.count(Focused()) > 0; ++k) Key(1);
        if (Focused() == "Next" || prefs.GetInt("Lvl11") >= 3) {
            completed = true;
            break;
        }
        Key(0, true);
        Run(1.2);
    }
    EXPECT_TRUE(completed) << "the first level was not completed with keys";
    EXPECT_GE(prefs.GetInt("Lvl11"), 3);
}

TEST_F(KeysOnly, TabReachesEveryControlOfEveryMenu) {
    Run(3.0);
    EXPECT_EQ(TabRound(), Pressable()) << "main menu";
    ASSERT_TRUE(PressWithKeys("Start"));
    Run(5.0);
    for (const char* page : {"Tab2", "Tab3", "TabMore", "Tab1"}) {
        const std::set<std::string> reached = TabRound();
        EXPECT_EQ(reached, Pressable()) << "level menu before " << page;
        ASSERT_TRUE(PressWithKeys(page));
        Run(1.0);
    }
    ASSERT_TRUE(PressWithKeys("Options"));
    Run(0.5);
    const std::set<std::string> options = TabRound();
    EXPECT_EQ(options, Pressable()) << "options";
    EXPECT_TRUE(options.count("CloseOptions") == 1 && options.count("LanguageButton") == 1);
    EXPECT_EQ(options.count("Level1"), 0u) << "the level behind the options panel";
    ASSERT_TRUE(PressWithKeys("InfoButton"));
    Run(0.5);
    EXPECT_EQ(TabRound(), Pressable()) << "how to play";
    ASSERT_TRUE(PressWithKeys("CloseInfo"));
    ASSERT_TRUE(PressWithKeys("CloseOptions"));
    Run(0.5);
    ASSERT_TRUE(PressWithKeys("Achievements"));
    Run(1.0);
    const std::set<std::string> achievements = TabRound();
    EXPECT_EQ(achievements, Pressable()) << "achievements";
    EXPECT_EQ(achievements, std::set<std::string>{"AchievementsBack"});
    // Escape is the back key.
    E().GetInput().backDown = true;
    Run(1.0);
    EXPECT_EQ(Pressable().count("AchievementsBack"), 0u);
}

// Keys typed quickly land in one frame: Tab then Enter still press what Tab reached.
TEST_F(KeysOnly, TabAndEnterInOneFramePressWhatTabReached) {
    Run(3.0);
    Key(1, true);
    Run(5.0);
    EXPECT_EQ(E().ActiveScene()->Name(), "MenuLvls");
}

TEST_F(KeysOnly, APointerPressHidesTheRing) {
    Run(3.0);
    Key(1);
    EXPECT_EQ(Focused(), "Start");
    E().GetInput().Press({10.0f, 10.0f});
    Run(0.05);
    E().GetInput().Release();
    Run(0.05);
    EXPECT_EQ(Focused(), "");
}

// The offscreen runner's script takes keys: Tab to the start control and Enter, Tab to the
// first level and Enter, then Enter on the tutorial's continue control; the report lists
// where the focus went and what was pressed.
TEST(KeysOnlyScript, TheOffscreenRunPressesWhatTheFocusHolds) {
    OffscreenOptions o;
    o.until = 16.0;
    o.keys = {{3.0, OffscreenKey::Kind::Next}, {3.2, OffscreenKey::Kind::Activate}};
    for (int i = 0; i < 8; ++i) o.keys.push_back({8.0 + 0.1 * i, OffscreenKey::Kind::Next});
    o.keys.push_back({9.0, OffscreenKey::Kind::Activate});
    o.keys.push_back({14.0, OffscreenKey::Kind::Next});
    o.keys.push_back({14.3, OffscreenKey::Kind::Activate});
    const OffscreenResult r = RunOffscreen(o, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    std::vector<std::string> clicks;
    for (const auto& c : r.report["clicks"]) clicks.push_back(c["button"].get<std::string>());
    EXPECT_EQ(clicks, (std::vector<std::string>{"StartGame", "1", "Continue"}));
    std::vector<std::string> focus;
    for (const auto& f : r.report["focus"]) focus.push_back(f["name"].get<std::string>());
    ASSERT_GE(focus.size(), 3u);
    EXPECT_EQ(focus.front(), "Start");
    EXPECT_EQ(focus[focus.size() - 2], "Level1");
    EXPECT_EQ(focus.back(), "Continue");
}

TEST(KeysOnlyScript, AKeyNameIsOneOfTheKnownOnes) {
    using K = OffscreenKey::Kind;
    for (const auto& [name, kind] : {std::pair{"shift-tab", K::Previous}, std::pair{"space", K::Activate}, std::pair{"escape", K::Back},
                                     std::pair{"right", K::Right}, std::pair{"up", K::Up}, std::pair{"delete", K::Delete},
                                     std::pair{"ctrl-z", K::Undo}, std::pair{"ctrl-shift-z", K::Redo}, std::pair{"ctrl-y", K::Redo}}) {
        EXPECT_EQ(OffscreenKeyNamed(name), kind) << name;
    }
    EXPECT_FALSE(OffscreenKeyNamed("Tab"));
}

// The script's arrows step the focus as the window's do (right and down on, left and up back),
// and come to the screen as a direction for what it edits.
TEST(KeysOnlyScript, TheArrowsStepTheFocusAndComeAsADirection) {
    OffscreenOptions o;
    o.until = 3.6;
    o.keys = {{3.0, OffscreenKey::Kind::Right}, {3.2, OffscreenKey::Kind::Down}, {3.4, OffscreenKey::Kind::Up}};
    const OffscreenResult r = RunOffscreen(o, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    std::vector<std::string> focus;
    for (const auto& f : r.report["focus"]) focus.push_back(f["name"].get<std::string>());
    ASSERT_EQ(focus.size(), 3u) << r.report["focus"].dump();
    EXPECT_EQ(focus[0], "Start");
    EXPECT_EQ(focus[2], focus[0]) << "up went back to where down came from";
}

}  // namespace
}  // namespace lt
