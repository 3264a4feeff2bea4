// While a round's lines run, a frame in which nothing happens but the running (no dot, no
// stop, no sound) allocates nothing once the lines are under way: not the step, not the
// recording, not the drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/frame_drawer.h"
#include "platform/prefs.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_canvas.h"
#include "presentation/pictures.h"
#include "round/turn_based_place.h"
#include "scoring/score_manager.h"

namespace {

// Allocations through operator new are counted while `counting` is set.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

// The replaced new and delete are a pair on malloc and free; GCC cannot tell.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The standard library's temporary buffers (std::stable_sort) come from the form that does not
// throw and go back through the plain delete: it is replaced too, or a sanitizer's own new
// would meet this free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace lt {
namespace {

constexpr Vec2 kScreen{1080.0f, 1920.0f};
constexpr float kFrame = 1.0f / 60.0f;

TEST(SteadyFrames, RunningLinesAllocateNothingFrameByFrame) {
    RegisterGamePictures();
    const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    const LevelData* level = nullptr;
    for (const LevelData& l : set.levels) {
        if (level == nullptr && l.kind == LevelKind::TurnBased) level = &l;
    }
    ASSERT_NE(level, nullptr) << "no turn-based level ships";
    PrefStore prefs;
    EngineConfig config;
    config.seed = 2;
    config.screenSize = kScreen;
    config.prefs = &prefs;
    Engine engine(config);
    DefineGameLayers(engine);
    RegisterLevelScene(engine, *level, {});
    Scene* scene = engine.LoadSceneNow(level->scene);
    ASSERT_NE(scene, nullptr);
    engine.SetActiveScene(*scene);
    TurnBasedPlace* round = nullptr;
    for (const auto& o : scene->Objects()) {
        if (auto* r = o->GetComponent<TurnBasedPlace>()) round = r;
    }
    ASSERT_NE(round, nullptr);

    OffscreenTarget target(540, 960);
    SdlCanvas canvas(target.Renderer(), kScreen);
    FrameDrawer drawer;
    auto frame = [&] {
        engine.Step(kFrame);
        if (drawer.Prepare(engine, canvas)) {
            canvas.BeginFrame();
            drawer.Draw(canvas);
            canvas.EndFrame();
        }
    };
    auto running = [] {
        const ScoreManager* sm = ScoreManager::sm;
        return sm != nullptr && sm->started && sm->wco + sm->bco > 0;
    };

    // White takes the first free spot whenever a dot is awaited.
    bool release = false;
    for (int i = 0; i < 60 * 60 && !running(); ++i) {
        Input& input = engine.GetInput();
        if (release) input.Release();
        release = false;
        const bool awaited = !round->Pressedt() || round->Secondt() || round->Third();
        if (awaited && i % 20 == 0) {
            for (GameObject* spot : round->StarPosit) {
                if (spot == nullptr || !spot->ActiveInHierarchy() || spot->tag == "NonPlable") continue;
                input.Press(engine.MainCamera()->WorldToScreen(spot->GetTransform().Position().Xy()));
                release = true;
                break;
            }
        }
        frame();
    }
    ASSERT_TRUE(running()) << level->scene << ": the lines never ran";
    // The first frames of the lines make room for them once (the trails, the frame's lists).
    for (int i = 0; i < 10; ++i) frame();

    int quiet = 0;
    for (int i = 0; i < 120 && running(); ++i) {
        const size_t events = engine.TraceEvents().size();
        allocations = 0;
        counting = true;
        frame();
        counting = false;
        // Frames in which something happens (a head stops, a sound plays) may log it.
        if (engine.TraceEvents().size() != events) continue;
        EXPECT_EQ(allocations.load(), 0) << "frame " << i << " of the running lines";
        ++quiet;
    }
    EXPECT_GE(quiet, 30) << "too few frames of nothing but running lines to judge";
}

}  // namespace
}  // namespace lt
