// What the player sees is where the player taps: in a turned and mirrored replay view, the
// spot drawn under a finger is the spot that takes the dot.
#include <gtest/gtest.h>

#include <string>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_canvas.h"
#include "presentation/demo_script_draw.h"
#include "presentation/palette.h"
#include "presentation/pictures.h"
#include "round/turn_based_place.h"
#include "tests/test_levels.h"

namespace lt {
namespace {

constexpr Vec2 kScreen{1080.0f, 1920.0f};

struct Replay {
    PrefStore prefs;
    std::unique_ptr<Engine> engine;
    TurnBasedPlace* round = nullptr;
    Camera* camera = nullptr;

    // A replay of the first level (progress 1: the view turns) with the given seed.
    explicit Replay(uint64_t seed) {
        prefs.SetInt("Lvl11", 1);
        EngineConfig config;
        config.seed = seed;
        config.screenSize = kScreen;
        config.prefs = &prefs;
        engine = std::make_unique<Engine>(config);
        DefineGameLayers(*engine);
        RegisterGamePictures();
        const LevelLoad load = LoadLevelFile(FixtureLevelDir() + "/lvl11.json");
        RegisterLevelScene(*engine, *load.level, {});
        Scene* scene = engine->LoadSceneNow("Lvl11");
        engine->SetActiveScene(*scene);
        for (const auto& o : scene->Objects()) {
            if (auto* r = o->GetComponent<TurnBasedPlace>()) round = r;
        }
        camera = engine->MainCamera();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0f / 60.0f);
    }
};

bool IsSpotColour(Rgba8 p) {
    const Color spot = palette::kSpot;
    auto near = [](int a, float b) { return std::abs(a - static_cast<int>(b * 255.0f)) < 40; };
    return near(p.r, spot.r) && near(p.g, spot.g) && near(p.b, spot.b);
}

TEST(ReplayView, ATapInTheMirroredViewTakesTheSpotDrawnUnderIt) {
    // Find a seed whose replay is mirrored and turned.
    std::unique_ptr<Replay> replay;
    for (uint64_t seed = 1; seed < 64 && !replay; ++seed) {
        auto r = std::make_unique<Replay>(seed);
        r->Frames(1);
        if (r->camera->mirrored && r->camera->GetTransform().Rotation() != 0.0f) replay = std::move(r);
    }
    ASSERT_TRUE(replay) << "no mirrored replay in 63 seeds";
    replay->Frames(70);  // the reveal is over and Black 1 is placed: White 3 is awaited
    ASSERT_TRUE(replay->round->Third());

    // A free spot off the mirror's axis, where it is drawn on the screen and where an
    // unmirrored view would have drawn it.
    Camera& cam = *replay->camera;
    auto unmirroredAt = [&](Vec2 world) {
        cam.mirrored = false;
        const Vec2 p = cam.WorldToScreen(world);
        cam.mirrored = true;
        return p;
    };
    GameObject* spot = nullptr;
    float apart = 0.0f;
    for (GameObject* s : replay->round->StarPosit) {
        if (!s->ActiveInHierarchy() || s->tag != "Respawn") continue;
        const Vec2 w = s->GetTransform().Position().Xy();
        const float d = Length(cam.WorldToScreen(w) - unmirroredAt(w));
        if (d > apart) {
            apart = d;
            spot = s;
        }
    }
    ASSERT_NE(spot, nullptr);
    const Vec2 world = spot->GetTransform().Position().Xy();
    const Vec2 screen = cam.WorldToScreen(world);
    const Vec2 unmirrored = unmirroredAt(world);
    EXPECT_GT(Length(screen - unmirrored), 200.0f);

    OffscreenTarget target(static_cast<int>(kScreen.x) / 2, static_cast<int>(kScreen.y) / 2);
    ASSERT_TRUE(target.Ok()) << target.Error();
    SdlCanvas canvas(target.Renderer(), kScreen);
    canvas.BeginFrame();
    Renderer::Draw(*replay->engine, canvas);
    canvas.EndFrame();
    // The spot's centre dot is drawn exactly where the camera says it is.
    EXPECT_TRUE(IsSpotColour(target.PixelAt(static_cast<int>(screen.x / 2), static_cast<int>(screen.y / 2))));

    replay->engine->GetInput().Press(screen);
    replay->Frames(1);
    EXPECT_FALSE(spot->ActiveSelf()) << "the tapped spot took white's dot";
    EXPECT_FALSE(replay->round->Third());
    const Vec3 dot = replay->round->edott[5]->GetTransform().Position();
    EXPECT_NEAR(dot.x, world.x, 1e-4f);
    EXPECT_NEAR(dot.y, world.y, 1e-4f);
}

}  // namespace
}  // namespace lt
