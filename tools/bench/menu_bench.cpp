// Frame costs of the level menu drawn offscreen by SDL's software renderer, 540 x 960 output
// pixels for the 1080 x 1920 logical screen (the step, the drawing and the renderer
// finishing the frame):
//   BM_LevelMenuRestFrame   the first pack's page at rest;
//   BM_LevelMenuSwipeFrame  the pages under a finger swiping back and forth, two pages and
//                           their lists on the screen at once.
//
//   SDL_VIDEODRIVER=dummy ./build/release/tools/bench/looptrail-bench --benchmark_filter=LevelMenu
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/game.h"
#include "levels/level_view.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_canvas.h"

namespace lt {
namespace {

constexpr float kFrame = 1.0f / 30.0f;  // the menu's own frame rate

// The level menu of the shipped levels, settled on its first page, from an empty store.
struct Menu {
    PrefStore prefs;  // in memory: benchmarks never touch a save
    std::unique_ptr<Game> game;
    std::string error;

    Menu() {
        GameConfig config;
        config.prefs = &prefs;
        game = Game::Create(config, error);
        if (!game) return;
        Engine& e = game->GetEngine();
        Scene* menu = e.LoadSceneNow("MenuLvls");
        if (menu == nullptr) {
            error = "the level menu could not be built";
            return;
        }
        e.SetActiveScene(*menu);
        for (int i = 0; i < 30; ++i) e.Step(kFrame);
    }
    Engine& E() { return game->GetEngine(); }
};

struct Screen {
    OffscreenTarget target{540, 960};
    std::unique_ptr<SdlCanvas> canvas;
    Screen() {
        if (target.Ok()) canvas = std::make_unique<SdlCanvas>(target.Renderer(), kLogicalScreen);
    }
    void Frame(Engine& engine) {
        engine.Step(kFrame);
        canvas->BeginFrame();
        Renderer::Draw(engine, *canvas);
        canvas->EndFrame();
        benchmark::DoNotOptimize(target.Resolve());
    }
};

void BM_LevelMenuRestFrame(benchmark::State& state) {
    Menu menu;
    Screen screen;
    if (!menu.error.empty() || !screen.target.Ok()) {
        state.SkipWithError(!menu.error.empty() ? menu.error.c_str() : screen.target.Error().c_str());
        return;
    }
    for (auto _ : state) screen.Frame(menu.E());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LevelMenuSwipeFrame(benchmark::State& state) {
    Menu menu;
    Screen screen;
    if (!menu.error.empty() || !screen.target.Ok()) {
        state.SkipWithError(!menu.error.empty() ? menu.error.c_str() : screen.target.Error().c_str());
        return;
    }
    Input& in = menu.E().GetInput();
    in.Press({900.0f, 1200.0f});
    int frame = 0;
    for (auto _ : state) {
        // Half a page to the left and back, over and over, without letting go.
        const float x = 900.0f - 270.0f * (1.0f - std::cos(static_cast<float>(frame++) * 0.1f));
        in.pointerPosition = {x, 1200.0f};
        screen.Frame(menu.E());
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LevelMenuRestFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LevelMenuSwipeFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace lt
