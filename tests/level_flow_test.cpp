// A level's panels lead on: after a completing win, the "Next" button of the level-complete
// panel brings up the next level as a new run; "Again" on the round-over panel replays.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/tap_router.h"
#include "platform/widgets.h"
#include "round/turn_based_place.h"
#include "scoring/score_manager.h"
#include "tests/test_levels.h"

namespace lt {
namespace {

class LevelFlow : public ::testing::Test {
protected:
    LevelFlow() {
        EngineConfig config;
        config.seed = 3;
        config.prefs = &prefs;
        engine = std::make_unique<Engine>(config);
        DefineGameLayers(*engine);
        std::vector<LevelData> levels;
        for (const char* f : {"lvl11.json", "lvl12.json"}) levels.push_back(*LoadLevelFile(FixtureLevelDir() + "/" + f).level);
        RegisterLevelScenes(*engine, levels, {});
        engine->SetActiveScene(*engine->LoadSceneNow("Lvl11"));
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0f / 60.0f);
    }

    void Tap(Vec2 screen) {
        engine->GetInput().Press(screen);
        Frames(1);
        engine->GetInput().Release();
        Frames(1);
    }

    TurnBasedPlace* Round() const {
        for (const auto& o : engine->ActiveScene()->Objects()) {
            if (auto* r = o->GetComponent<TurnBasedPlace>()) return r;
        }
        return nullptr;
    }

    Button* FindButton(const std::string& panel, const std::string& name) const {
        GameObject* p = engine->ActiveScene()->FindObject(panel);
        if (p == nullptr || !p->ActiveInHierarchy()) return nullptr;
        for (Transform* child : p->GetTransform().Children()) {
            if (child->Object().Name() == name) return child->Object().GetComponent<Button>();
        }
        return nullptr;
    }

    // Plays the first level's round with white on the outer loop (the computer takes the inner one).
    void WinFirstLevel() {
        Frames(60);
        ASSERT_TRUE(Round()->Third());
        Tap(engine->MainCamera()->WorldToScreen({0.0f, 3.0f}));
        for (int i = 0; i < 60 * 15 && !engine->ActiveScene()->FindObject("LevelComplete")->ActiveSelf(); ++i) Frames(1);
    }

    PrefStore prefs;
    std::unique_ptr<Engine> engine;
};

TEST_F(LevelFlow, NextOnTheCompletePanelStartsTheNextLevelAnew) {
    WinFirstLevel();
    EXPECT_EQ(prefs.GetInt("Lvl11"), 3);
    Button* next = FindButton("LevelComplete", "Next");
    ASSERT_NE(next, nullptr);
    Tap(ScreenRectOf(next->GetTransform(), next->size, engine->ScreenSize()).center);
    EXPECT_EQ(prefs.GetInt("From"), 1);
    Frames(130);  // 1.9 s of transition
    ASSERT_NE(engine->ActiveScene(), nullptr);
    EXPECT_EQ(engine->ActiveScene()->Name(), "Lvl12");
    EXPECT_EQ(engine->FindScene("Lvl11"), nullptr) << "the old level is unloaded";
    Frames(2);
    EXPECT_EQ(prefs.GetInt("From"), 0) << "the new level read the new run";
    ASSERT_NE(ScoreManager::sm, nullptr);
    EXPECT_EQ(ScoreManager::sm->cs, "Lvl12");
}

// Leaving, the cover fades in over the zoom instead of hiding it at once; it takes every tap
// from its first frame and is opaque, light grey toward the level menu, before the swap.
TEST_F(LevelFlow, TheLeavingCoverFadesInOverTheZoomAndTakesTapsAtOnce) {
    const struct {
        const char* exit;
        bool grey;
    } cases[] = {{"MenuLvls", true}, {"RestartLvl", false}};
    for (const auto& c : cases) {
        Frames(60);
        const float size = engine->MainCamera()->orthographicSize;
        ScoreManager::sm->LoadScene(c.exit);
        Frames(1);
        GameObject* cover = engine->ActiveScene()->FindObject("Cover");
        ASSERT_NE(cover, nullptr);
        const Image& image = *cover->GetComponent<Image>();
        EXPECT_TRUE(cover->ActiveInHierarchy()) << c.exit;
        EXPECT_LT(image.color.a, 0.2f) << c.exit << ": the zoom is seen";
        EXPECT_TRUE(TapRouter::OverInterface(*engine, engine->ScreenSize() * 0.5f)) << c.exit;
        Frames(20);  // a third of a second
        EXPECT_EQ(image.color.a, 1.0f) << c.exit;
        EXPECT_EQ(image.color.r == 225.0f / 255.0f, c.grey) << c.exit;
        EXPECT_LT(engine->MainCamera()->orthographicSize, size - 1.0f) << c.exit;
        EXPECT_GT(engine->MainCamera()->orthographicSize, 0.0f) << c.exit;
        engine->UnloadScene("Lvl11");
        Frames(1);
        engine->SetActiveScene(*engine->LoadSceneNow("Lvl11"));
    }
}

TEST_F(LevelFlow, AgainOnTheRoundOverPanelReplaysTheLevelInTheSameRun) {
    Frames(60);
    ASSERT_TRUE(Round()->Third());
    // White joins black on the small loop: a draw, which leaves the run as it was.
    Tap(engine->MainCamera()->WorldToScreen({1.1f, -0.3f}));
    Button* again = nullptr;
    for (int i = 0; i < 60 * 15 && again == nullptr; ++i) {
        Frames(1);
        again = FindButton("RoundOver", "Again");
    }
    ASSERT_NE(again, nullptr);
    Tap(ScreenRectOf(again->GetTransform(), again->size, engine->ScreenSize()).center);
    Frames(30);  // the cover, 0.4 s, then the swap
    EXPECT_EQ(engine->ActiveScene()->Name(), "Lvl11");
    EXPECT_EQ(prefs.GetInt("RoundT"), 1);
    EXPECT_EQ(prefs.GetInt("Lvl11"), 0);
    EXPECT_TRUE(Round()->Pressedt()) << "the new round starts from its reveal";
}

}  // namespace
}  // namespace lt
