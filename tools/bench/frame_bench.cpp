// Frame costs of the game drawn offscreen (SDL's software renderer, the canvas filling the
// shapes into the picture itself: platform/sdl/triangle_fill.h), 540 x 960 output
// pixels for the 1080 x 1920 logical screen, as process CPU time per frame: the engine's
// step, the drawing of the screen (as the window draws it: nothing while the screen is at
// rest) and the renderer finishing the frame.
//   BM_OffscreenFrame/...  a running round, the placement wait, the main menu at rest, the
//                          level menu with its pulsing mark;
//   BM_OffscreenFloor      a frame that only clears and finishes: the floor under every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "levels/level_view.h"
#include "platform/engine.h"
#include "platform/frame_drawer.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_canvas.h"
#include "tools/bench/bench_support.h"

namespace lt {
namespace {

constexpr int kOutputWidth = 540;
constexpr int kOutputHeight = 960;
const Color kClearColor = Color::FromBytes(24, 26, 34);

// The offscreen picture at the output size, and the game's canvas on it.
struct Screen {
    OffscreenTarget target{kOutputWidth, kOutputHeight};
    std::unique_ptr<SdlCanvas> canvas;

    Screen() {
        if (target.Ok()) canvas = std::make_unique<SdlCanvas>(target.Renderer(), kLogicalScreen);
    }
    std::string Error() const { return target.Ok() ? std::string() : target.Error(); }
    std::string Label() const {
        std::string label = std::to_string(kOutputWidth) + "x" + std::to_string(kOutputHeight) + " software";
        if (canvas != nullptr && !canvas->HasFonts()) label += ", no text: " + canvas->FontError();
        return label;
    }
    // The software renderer draws queued commands only when asked; this lands them all.
    void Finish() {
        canvas->EndFrame();
        benchmark::DoNotOptimize(target.Resolve());
    }
};

void BM_OffscreenFrame(benchmark::State& state, MomentKind kind) {
    Screen screen;
    BenchGame game;
    std::unique_ptr<Moment> moment = MakeMoment(kind);
    const std::string error = !screen.Error().empty() ? screen.Error() : game.Error();
    if (!error.empty() || !moment->Begin(game)) {
        state.SkipWithError((error.empty() ? moment->Error() : error).c_str());
        return;
    }
    Engine& engine = game.GetEngine();
    const float dt = 1.0f / static_cast<float>(moment->FrameRate());
    FrameDrawer drawer;
    auto frame = [&] {
        engine.Step(dt);
        if (!drawer.Prepare(engine, *screen.canvas)) return;
        screen.canvas->BeginFrame();
        drawer.Draw(*screen.canvas);
        screen.Finish();
    };
    double total = 0.0;
    int64_t drawn = 0;
    SdlCanvas::Counts sent;
    for (auto _ : state) {
        // The frames that lead to the moment (and back to it) are played outside the timing,
        // undrawn; the frame before the first measured one is drawn, so that what the screen
        // keeps from frame to frame is there.
        bool warm = true;
        while (true) {
            const bool measure = moment->Frame(engine);
            if (!moment->Error().empty() || (measure && warm)) break;
            if (measure) {
                frame();
            } else {
                engine.Step(dt);
            }
            warm = measure;
        }
        if (!moment->Error().empty()) {
            state.SkipWithError(moment->Error().c_str());
            RecordNote(std::string("offscreen/") + MomentName(kind), moment->Error());
            return;
        }
        const int64_t drawnBefore = drawer.FramesDrawn();
        const SdlCanvas::Counts before = screen.canvas->GetCounts();
        const double start = ProcessCpuSeconds();
        frame();
        const double used = ProcessCpuSeconds() - start;
        state.SetIterationTime(used);
        total += used;
        drawn += drawer.FramesDrawn() - drawnBefore;
        sent.geometryCalls += screen.canvas->GetCounts().geometryCalls - before.geometryCalls;
        sent.triangles += screen.canvas->GetCounts().triangles - before.triangles;
    }
    RecordFrames(std::string("offscreen/") + MomentName(kind), total, state.iterations());
    state.SetLabel(screen.Label());
    const double frames = static_cast<double>(std::max<int64_t>(1, drawn));
    state.counters["drawn"] = benchmark::Counter(static_cast<double>(drawn) / static_cast<double>(state.iterations()));
    state.counters["calls"] = benchmark::Counter(static_cast<double>(sent.geometryCalls) / frames);
    state.counters["triangles"] = benchmark::Counter(static_cast<double>(sent.triangles) / frames);
    Log::Clear();
}

void BM_OffscreenFloor(benchmark::State& state) {
    Screen screen;
    if (!screen.Error().empty()) {
        state.SkipWithError(screen.Error().c_str());
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        screen.canvas->BeginFrame();
        screen.canvas->Clear(kClearColor);
        screen.Finish();
        const double used = ProcessCpuSeconds() - start;
        state.SetIterationTime(used);
        total += used;
    }
    RecordFrames("offscreen/floor", total, state.iterations());
    state.SetLabel(screen.Label());
}

}  // namespace

void RegisterOffscreenBenchmarks(int frames) {
    for (const MomentKind kind : kMoments) {
        benchmark::RegisterBenchmark((std::string("BM_OffscreenFrame/") + MomentTag(kind)).c_str(), BM_OffscreenFrame,
                                     kind)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(frames);
    }
    benchmark::RegisterBenchmark("BM_OffscreenFloor", BM_OffscreenFloor)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(frames);
}

}  // namespace lt
