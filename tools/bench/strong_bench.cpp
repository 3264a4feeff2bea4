// How long the strong white player takes to answer "the best spot now, and the chance of
// winning with it" on each shipped level, asked cold (a search that has thought about
// nothing before), at every white turn of six rounds played by a white tapping at random.
// The table after the benchmarks gives each level's worst and mean answer.
//   looptrail-bench --benchmark_filter=StrongWhite
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/white_search.h"
#include "platform/random.h"

namespace {

struct Answers {
    int positions = 0;
    double worst = 0.0;  // seconds
    double total = 0.0;
    std::string worstAt;
};

std::map<std::string, Answers>& Table() {
    static std::map<std::string, Answers> table;
    return table;
}

std::string Board(const lt::WhiteTurn& turn) {
    std::string text;
    for (const std::string& s : turn.black) text += "B:" + s + " ";
    for (const std::string& s : turn.white) text += "W:" + s + " ";
    return text;
}

// The white turns of rounds with seeds 1 to `rounds`, by their boards: each board once.
std::vector<lt::WhiteTurn> Positions(const lt::LevelData& level, int rounds) {
    std::map<std::string, lt::WhiteTurn> boards;
    for (int seed = 1; seed <= rounds; ++seed) {
        lt::Random choices(static_cast<uint64_t>(seed) * 7919u + 17u);
        const lt::WhiteChooser random = [&](const lt::WhiteTurn& turn) {
            boards.emplace(Board(turn), turn);
            return turn.open[static_cast<size_t>(choices.Range(0, static_cast<int>(turn.open.size())))];
        };
        lt::PlayRound(level, static_cast<uint64_t>(seed), random);
    }
    std::vector<lt::WhiteTurn> out;
    for (auto& [board, turn] : boards) out.push_back(turn);
    return out;
}

void BM_StrongWhiteAnswer(benchmark::State& state, const lt::LevelData& level) {
    const std::vector<lt::WhiteTurn> positions = Positions(level, 6);
    Answers answers;
    for (auto _ : state) {
        answers = {};
        for (const lt::WhiteTurn& turn : positions) {
            lt::WhiteSearch search(level);
            const auto start = std::chrono::steady_clock::now();
            const lt::WhiteAdvice advice = search.Advise(turn);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(advice.win);
            ++answers.positions;
            answers.total += seconds;
            if (seconds > answers.worst) {
                answers.worst = seconds;
                answers.worstAt = Board(turn);
            }
        }
    }
    state.counters["positions"] = answers.positions;
    state.counters["worst_ms"] = answers.worst * 1000.0;
    state.counters["mean_ms"] = answers.positions > 0 ? answers.total / answers.positions * 1000.0 : 0.0;
    Table()[level.key] = answers;
}

}  // namespace

namespace lt {

void RegisterStrongBenchmarks() {
    static const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    for (const LevelError& e : set.errors) std::fprintf(stderr, "looptrail-bench: %s\n", e.Line().c_str());
    for (const LevelData& level : set.levels) {
        benchmark::RegisterBenchmark(("StrongWhite/answer/" + level.key).c_str(), BM_StrongWhiteAnswer, level)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

void PrintStrongSummary() {
    if (Table().empty()) return;
    std::printf("\nStrong white, answer asked cold (worst and mean over the positions of 6 rounds):\n");
    std::printf("  %-8s %9s %10s %10s  %s\n", "level", "positions", "worst ms", "mean ms", "worst at");
    std::vector<std::pair<std::string, Answers>> rows(Table().begin(), Table().end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.worst > b.second.worst; });
    for (const auto& [key, a] : rows) {
        std::printf("  %-8s %9d %10.1f %10.1f  %s\n", key.c_str(), a.positions, a.worst * 1000.0,
                    a.positions > 0 ? a.total / a.positions * 1000.0 : 0.0, a.worstAt.c_str());
    }
}

}  // namespace lt
