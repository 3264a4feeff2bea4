// How long the game's check of a player's level takes on the desktop (levels/level_fairness.h):
// a shipped level checked as a player's level would be, without its table of answers worked out
// ahead, against every shipped board, in steps of 8 ms as a frame would give it, on 1, 2 and 4
// threads. Each row says the whole time, the rounds played, the strong white's seeds (they stop
// once its rates are known within 5 points) and the longest step (how far a step may run past
// its budget). The target for a level of two dots a side: within 10 s. "Fairness/every/KEY" is
// the same for every shipped level, on one thread. "Fairness/editor/ring" is
// the editor's own check (levels/draft_check.h, on its worker thread, looked in on every 16 ms
// as the window's frames do) of the level its scripted run makes: a ring with a pond inside,
// six spots, two dots a side.
//   looptrail-bench --benchmark_filter=Fairness/check
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <string>
#include <thread>

#include "levels/draft_check.h"
#include "levels/level_dir.h"
#include "levels/level_draft.h"
#include "levels/level_fairness.h"
#include "levels/level_loader.h"

namespace {

const lt::LevelSetLoad& Shipped() {
    static const lt::LevelSetLoad set = lt::LoadLevelDir(lt::DefaultLevelDir());
    return set;
}

void BM_Fairness(benchmark::State& state, const lt::LevelData& shipped) {
    const int threads = static_cast<int>(state.range(0));
    // As a player's level: a file of its own, so no table of answers belongs to it.
    lt::LevelData level = shipped;
    level.file = "my-level.json";
    lt::FairnessOptions options;
    options.threads = threads;
    for (const lt::LevelData& other : Shipped().levels) options.shipped.push_back(&other);
    double longest = 0.0;
    int steps = 0;
    lt::FairnessReport report;
    for (auto _ : state) {
        lt::FairnessCheck check(level, options);
        for (bool done = false; !done;) {
            const auto start = std::chrono::steady_clock::now();
            done = check.Step(std::chrono::milliseconds(8));
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ++steps;
        }
        report = check.Report();
    }
    state.counters["rounds"] = static_cast<double>(report.roundsPlayed);
    state.counters["end_states"] = static_cast<double>(report.endStates);
    state.counters["steps"] = steps;
    state.counters["longest_step_ms"] = longest * 1000.0;
    state.counters["strong_win"] = report.strong.win * 100.0;
    state.counters["random_win"] = report.random.win * 100.0;
    state.counters["seeds"] = report.strong.rounds;
    // The calling thread's time in each phase, and the longest step there.
    for (const lt::FairnessPhaseTime& p : report.phases) {
        if (p.steps == 0) continue;
        std::string name = p.phase;
        std::replace(name.begin(), name.end(), ' ', '_');
        state.counters[name + "_s"] = p.seconds;
        state.counters[name + "_longest_ms"] = p.longest * 1000.0;
    }
}

// The level of the editor's scripted run, as its touches make it.
lt::LevelData EditorRing() {
    using namespace lt;
    LevelDraft d;
    d.title = "Ring";
    d.dots = 2;
    DraftLoop outer, inner;
    outer.role = DraftLoopRole::Main;
    inner.role = DraftLoopRole::ThirdPath;
    const auto on = [](float r, float degrees) {
        const float a = degrees * kDegToRad;
        return Vec2{std::round(1000.0f * r * std::sin(a)) / 1000.0f, std::round(1000.0f * r * std::cos(a)) / 1000.0f};
    };
    for (int i = 0; i < 8; ++i) outer.points.push_back(on(2.3f, 45.0f * static_cast<float>(i)));
    for (int i = 0; i < 6; ++i) inner.points.push_back(on(1.0f, 60.0f * static_cast<float>(i)));
    d.loops = {outer, inner};
    for (const float deg : {0.0f, 45.0f, 180.0f, 225.0f}) d.spots.push_back({on(2.3f, deg), DraftSpotKind::Plain});
    for (const float deg : {120.0f, 300.0f}) d.spots.push_back({on(0.97f, deg), DraftSpotKind::ThirdPath});
    const DraftLoad load = LoadDraft(d, "MyLevel1", "ring");
    return load.load.level ? *load.load.level : LevelData{};
}

void BM_EditorCheck(benchmark::State& state) {
    const lt::LevelData level = EditorRing();
    std::vector<const lt::LevelData*> shipped;
    for (const lt::LevelData& other : Shipped().levels) shipped.push_back(&other);
    bool shareable = false;
    for (auto _ : state) {
        lt::DraftCheck check(level, lt::Language::English, shipped);
        while (!check.Step(0.012)) std::this_thread::sleep_for(std::chrono::milliseconds(16));
        shareable = lt::SharingAllowed(check.Report());
        state.counters["strong_win"] = check.Report().strongWin * 100.0;
        state.counters["random_win"] = check.Report().randomWin * 100.0;
    }
    state.counters["shareable"] = shareable ? 1.0 : 0.0;
}

}  // namespace

namespace lt {

void RegisterFairnessBenchmarks() {
    // Two dots a side, few and many end states (Lvl310 the most of any), one dot, single
    // placement: on one thread (the page's), and on 2 and 4 (the desktop's worker and its
    // helpers, a phone-class machine and a laptop).
    for (const char* key : {"Lvl19", "Lvl39", "Lvl310", "Lvl212", "Lvl11", "Lvl124"}) {
        const auto it = std::find_if(Shipped().levels.begin(), Shipped().levels.end(), [&](const LevelData& l) { return l.key == key; });
        if (it == Shipped().levels.end()) continue;
        const LevelData& level = *it;
        benchmark::RegisterBenchmark(("Fairness/check/" + level.key).c_str(),
                                     [&level](benchmark::State& state) { BM_Fairness(state, level); })
            ->ArgName("threads")
            ->Arg(1)
            ->Arg(2)
            ->Arg(4)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Every shipped level on one thread, to find the dearest of a kind: Fairness/every/.
    for (const LevelData& level : Shipped().levels) {
        benchmark::RegisterBenchmark(("Fairness/every/" + level.key).c_str(),
                                     [&level](benchmark::State& state) { BM_Fairness(state, level); })
            ->ArgName("threads")
            ->Arg(1)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("Fairness/editor/ring", BM_EditorCheck)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace lt
