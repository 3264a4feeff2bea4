// How long the strong white player takes to answer a hint on each shipped level
// (app/strong_timing.h): "answer" as the game asks, with the level's table of answers worked
// out ahead, and "search" without the table, to show what the table saves. The table after
// the benchmarks gives each level's worst and mean answer, worst first.
//   looptrail-bench --benchmark_filter=StrongWhite/answer
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/strong_timing.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"

namespace {

constexpr int kRounds = 6;

std::map<std::string, std::map<std::string, lt::StrongTiming>>& Table() {
    static std::map<std::string, std::map<std::string, lt::StrongTiming>> table;  // by kind, then level
    return table;
}

void BM_StrongWhite(benchmark::State& state, const lt::LevelData& level, bool withTable) {
    std::optional<lt::StrongTable> table;
    if (withTable) {
        lt::StrongTableLoad load = lt::LoadStrongTable(level);
        if (!load.table) {
            state.SkipWithError(load.error.c_str());
            return;
        }
        table = std::move(load.table);
    }
    lt::StrongTiming timing;
    for (auto _ : state) timing = lt::TimeStrongAnswers(level, table ? &*table : nullptr, kRounds);
    state.counters["positions"] = timing.positions;
    state.counters["worst_ms"] = timing.worst * 1000.0;
    state.counters["mean_ms"] = timing.mean * 1000.0;
    for (int t = 0; t < 3; ++t) state.counters["turn" + std::to_string(t + 1) + "_worst_ms"] = timing.worstByTurn[t] * 1000.0;
    Table()[withTable ? "answer" : "search"][level.key] = timing;
}

}  // namespace

namespace lt {

void RegisterStrongBenchmarks() {
    static const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    for (const LevelError& e : set.errors) std::fprintf(stderr, "looptrail-bench: %s\n", e.Line().c_str());
    for (const bool withTable : {true, false}) {
        for (const LevelData& level : set.levels) {
            benchmark::RegisterBenchmark(
                ("StrongWhite/" + std::string(withTable ? "answer/" : "search/") + level.key).c_str(),
                [&level, withTable](benchmark::State& state) { BM_StrongWhite(state, level, withTable); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

void PrintStrongSummary() {
    for (const auto& [kind, levels] : Table()) {
        std::printf("\nStrong white, %s (worst and mean over the white turns of %d rounds of a random white):\n",
                    kind == "answer" ? "a hint's answer, with the level's table" : "searched without a table", kRounds);
        std::printf("  %-8s %9s %10s %10s %27s  %s\n", "level", "positions", "worst ms", "mean ms",
                    "worst by turn 1 / 2 / 3 ms", "worst at");
        std::vector<std::pair<std::string, StrongTiming>> rows(levels.begin(), levels.end());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.worst > b.second.worst; });
        for (const auto& [key, t] : rows) {
            std::printf("  %-8s %9d %10.2f %10.2f %9.2f %8.2f %8.2f  %s\n", key.c_str(), t.positions, t.worst * 1000.0,
                        t.mean * 1000.0, t.worstByTurn[0] * 1000.0, t.worstByTurn[1] * 1000.0, t.worstByTurn[2] * 1000.0,
                        t.worstAt.c_str());
        }
    }
}

}  // namespace lt
