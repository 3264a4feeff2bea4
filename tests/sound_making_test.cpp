// The game's start-up makes no sound ahead: a run without a sound device (the offscreen run,
// screenshots, the headless runner) plays its menus and their music on time and makes none.
#include <gtest/gtest.h>

#include "app/game.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/synth.h"

namespace lt {
namespace {

TEST(SoundMaking, AGameWithoutASoundDeviceMakesNoSound) {
    PrefStore prefs;
    Mixer mixer;
    GameConfig config;
    config.prefs = &prefs;
    config.mixer = &mixer;
    std::string error;
    std::unique_ptr<Game> game = Game::Create(config, error);
    ASSERT_TRUE(game) << error;
    const SoundBank& sounds = *game->Assets().sounds;
    Engine& engine = game->GetEngine();
    game->Boot();
    Scene* menu = engine.LoadSceneNow("MenuLvls");
    ASSERT_NE(menu, nullptr);
    engine.SetActiveScene(*menu);
    for (int i = 0; i < 90; ++i) engine.Step(1.0f / 30.0f);

    const GameObject* music = engine.Find("bgs(Clone)");
    ASSERT_NE(music, nullptr) << "the level menu plays its music";
    const AudioSource* source = music->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(sounds.Get("music")->Made());
    EXPECT_FALSE(sounds.AllMade());
    for (const std::string& name : sounds.Names()) EXPECT_FALSE(sounds.Get(name)->Made()) << name;
}

}  // namespace
}  // namespace lt
