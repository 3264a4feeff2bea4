// What a phone in the hand feels and shows: a short vibration on a placed dot and on a refused
// tap, only where the device vibrates and the player has not switched it off; the screen kept
// on while a level is there, from one round to the next; the options' vibration switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/round_feedback.h"
#include "tests/test_levels.h"

namespace lt {
namespace {

// Records what the game asks of the device.
class RecordingHandheld : public Handheld {
public:
    explicit RecordingHandheld(bool vibrates) : vibrates_(vibrates) {}
    bool CanVibrate() const override { return vibrates_; }
    void Vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
    void KeepScreenOn(bool on) override { screen.push_back(on); }

    std::vector<int> vibrations;
    std::vector<bool> screen;

private:
    bool vibrates_;
};

class HandheldRig : public ::testing::Test {
protected:
    void Start(bool vibrates, int storedVibration = 0) {
        handheld = std::make_unique<RecordingHandheld>(vibrates);
        prefs = std::make_unique<PrefStore>();
        prefs->SetInt("LangState", 2);
        prefs->SetInt("tutos", 1);
        prefs->SetInt("tutot", 1);
        prefs->SetInt(kVibrationKey, storedVibration);
        EngineConfig config;
        config.seed = 5;
        config.prefs = prefs.get();
        config.handheld = handheld.get();
        engine = std::make_unique<Engine>(config);
        DefineGameLayers(*engine);
    }
    void Load(const char* file) {
        const LevelData level = *LoadLevelFile(FixtureLevelDir() + "/" + file).level;
        RegisterLevelScene(*engine, level, {});
        engine->SetActiveScene(*engine->LoadSceneNow(level.scene));
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0f / 60.0f);
    }
    void Tap(Vec2 world) {
        engine->GetInput().Press(engine->MainCamera()->WorldToScreen(world));
        Frames(1);
        engine->GetInput().Release();
        Frames(1);
    }
    Vec2 At(const std::string& name) const {
        return engine->ActiveScene()->FindObject(name)->GetTransform().Position().Xy();
    }

    std::unique_ptr<RecordingHandheld> handheld;
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<Engine> engine;
};

constexpr int kPlaced = 15;
constexpr int kRefused = 40;

struct FeltCase {
    const char* name;
    bool vibrates;     // the device
    int stored;        // the stored switch: 0 on, 1 off
    bool felt;
};

class TapsFelt : public HandheldRig, public ::testing::WithParamInterface<FeltCase> {};

// On a turn-based level: beside every spot, then a dot.
TEST_P(TapsFelt, OnATurnBasedLevel) {
    Start(GetParam().vibrates, GetParam().stored);
    Load("lvl12.json");
    Frames(80);  // the spots are out and black has placed
    Tap({0.0f, 0.0f});
    Tap({2.5f, 0.0f});
    const std::vector<int> felt{kRefused, kPlaced};
    EXPECT_EQ(handheld->vibrations, GetParam().felt ? felt : std::vector<int>());
}

// On a single-placement level: on one of black's dots, then two dots of white's own.
TEST_P(TapsFelt, OnASinglePlacementLevel) {
    Start(GetParam().vibrates, GetParam().stored);
    Load("lvl21.json");
    Frames(140);  // black's three dots are shown
    std::vector<Vec2> free;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) {
        if (engine->ActiveScene()->FindObject(name)->ActiveSelf()) free.push_back(At(name));
    }
    ASSERT_GE(free.size(), 2u);
    Tap({40.0f, 40.0f});  // far off the board
    Tap(free[0]);
    Tap(free[1]);
    const std::vector<int> felt{kRefused, kPlaced, kPlaced};
    EXPECT_EQ(handheld->vibrations, GetParam().felt ? felt : std::vector<int>());
}

INSTANTIATE_TEST_SUITE_P(Devices, TapsFelt,
                         ::testing::Values(FeltCase{"APhoneThatVibrates", true, 0, true},
                                           FeltCase{"VibrationSwitchedOff", true, 1, false},
                                           FeltCase{"ADeviceWithoutVibration", false, 0, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// The screen is held from the level's start until the last level goes; the next round's
// level, loaded before the last one is unloaded, keeps it on without a gap.
TEST_F(HandheldRig, TheScreenStaysOnWhileALevelIsThere) {
    Start(true);
    EXPECT_TRUE(handheld->screen.empty());
    Load("lvl12.json");
    EXPECT_EQ(handheld->screen, std::vector<bool>{true});
    Load("lvl13.json");
    engine->UnloadScene("Lvl12");
    Frames(2);
    EXPECT_EQ(handheld->screen, std::vector<bool>{true});
    engine->UnloadScene("Lvl13");
    Frames(2);
    EXPECT_EQ(handheld->screen, (std::vector<bool>{true, false}));
}

// The options' switch, through the game's own start-up.
class VibrationSwitch : public ::testing::Test {
protected:
    void Boot(bool vibrates) {
        handheld = std::make_unique<RecordingHandheld>(vibrates);
        GameConfig config;
        config.prefs = &prefs;
        config.mixer = &mixer;
        config.handheld = handheld.get();
        std::string error;
        game = Game::Create(config, error);
        ASSERT_TRUE(game) << error;
        game->Boot();
        Until("Main");
        Run(1.0);  // the start control takes taps once the logo no longer covers it
        Press("Start");
        Until("MenuLvls");
        Run(0.1);
        Press("Options");
        Run(0.3);
    }
    Engine& E() { return game->GetEngine(); }
    void Run(double seconds) {
        const double until = E().GetTime().time + seconds;
        while (E().GetTime().time + 1e-9 < until) E().Step(1.0f / static_cast<float>(E().GetTime().targetFrameRate));
    }
    void Until(const std::string& scene) {
        for (int i = 0; i < 2000 && !(E().ActiveScene() != nullptr && E().ActiveScene()->Name() == scene); ++i) Run(0.01);
        ASSERT_EQ(E().ActiveScene()->Name(), scene);
    }
    Button* Find(const std::string& name) {
        GameObject* o = E().Find(name);
        return o != nullptr ? o->GetComponent<Button>() : nullptr;
    }
    void Press(const std::string& name) {
        Button* b = Find(name);
        ASSERT_NE(b, nullptr) << name;
        E().GetInput().Press(ScreenRectOf(b->GetTransform(), b->size, E().ScreenSize()).center);
        Run(0.01);
        E().GetInput().Release();
        Run(0.01);
    }

    PrefStore prefs;
    Mixer mixer;
    std::unique_ptr<RecordingHandheld> handheld;
    std::unique_ptr<Game> game;
};

TEST_F(VibrationSwitch, SwitchesOffAndOnAgainAndIsFeltWhenOn) {
    Boot(true);
    ASSERT_TRUE(Find("VibrationButton")->interactable);
    const GameObject* reason = E().ActiveScene()->FindObject("VibrationButton.Reason");
    ASSERT_NE(reason, nullptr);
    EXPECT_FALSE(reason->ActiveInHierarchy()) << "a switch that works needs no reason";
    Press("VibrationButton");
    EXPECT_EQ(prefs.GetInt(kVibrationKey), 1);
    EXPECT_TRUE(handheld->vibrations.empty());
    Press("VibrationButton");
    EXPECT_EQ(prefs.GetInt(kVibrationKey), 0);
    EXPECT_EQ(handheld->vibrations, std::vector<int>{kPlaced});
}

TEST_F(VibrationSwitch, IsDeadAndOffWhereTheDeviceDoesNotVibrateAndSaysSo) {
    Boot(false);
    EXPECT_FALSE(Find("VibrationButton")->interactable);
    // Greyed, with a line under its label that says why.
    const GameObject* reason = E().ActiveScene()->FindObject("VibrationButton.Reason");
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->ActiveInHierarchy());
    EXPECT_EQ(reason->GetComponent<Text>()->text, "Not on this device");
    EXPECT_GT(E().Find("VibrationButton.Label")->GetTransform().localPosition.y,
              reason->GetTransform().localPosition.y) << "the label over its reason";
    Press("VibrationButton");
    EXPECT_EQ(prefs.GetInt(kVibrationKey), 0);
    EXPECT_TRUE(handheld->vibrations.empty());
}

}  // namespace
}  // namespace lt
