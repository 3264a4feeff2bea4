// looptrail-bench: what a frame of the game costs, offscreen and in a window, against the
// floor every frame pays, and how soon the game shows its first frame. Google Benchmark's
// options apply; besides them:
//   --frames=N    frames measured of each moment (default 600)
//   --launches=N  launches timed to their first frame (default 10)
//   --random-play=MINUTES  instead of the benchmarks: the game's window left to random play
//                 that long, its resident memory printed every minute beside a bare window's
// The strong white's answer time per shipped level is StrongWhite/answer/KEY (strong_bench.cpp),
// the check of a player's level Fairness/check/KEY (fairness_bench.cpp).
// After the benchmarks a table sets each figure of the game beside its floor. Exits 1 when a
// moment could not be measured (a skip for want of a display is not a failure).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/bench/bench_support.h"

namespace lt {
int FirstFrameChild(const std::string& what);
void RegisterStrongBenchmarks();
void PrintStrongSummary();
void RegisterFairnessBenchmarks();
int BareResidentChild();
int RandomPlay(double minutes);
}

namespace {

// Takes `--name=N` out of the arguments; false for a value that is not a count from 1 to max.
bool TakeCount(std::vector<char*>& args, const char* name, int max, int* value) {
    const std::string prefix = std::string("--") + name + "=";
    for (size_t i = 1; i < args.size(); ++i) {
        if (std::strncmp(args[i], prefix.c_str(), prefix.size()) != 0) continue;
        char* end = nullptr;
        const long n = std::strtol(args[i] + prefix.size(), &end, 10);
        if (end == args[i] + prefix.size() || *end != '\0' || n < 1 || n > max) {
            std::fprintf(stderr, "looptrail-bench: %s wants a count from 1 to %d\n", prefix.c_str(), max);
            return false;
        }
        *value = static_cast<int>(n);
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        --i;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--first-frame=", 14) == 0) return lt::FirstFrameChild(argv[1] + 14);
    if (argc == 2 && std::strcmp(argv[1], "--bare-resident") == 0) return lt::BareResidentChild();
    std::vector<char*> args(argv, argv + argc);
    int playMinutes = 0;
    if (!TakeCount(args, "random-play", 24 * 60, &playMinutes)) return 2;
    if (playMinutes > 0) {
        if (args.size() != 1) {
            std::fprintf(stderr, "looptrail-bench: --random-play takes no other options\n");
            return 2;
        }
        return lt::RandomPlay(playMinutes);
    }
    int frames = 600;
    int launches = 10;
    if (!TakeCount(args, "frames", 1000000, &frames) || !TakeCount(args, "launches", 1000, &launches)) return 2;
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    lt::RegisterOffscreenBenchmarks(frames);
    lt::RegisterWindowBenchmarks(frames, launches);
    lt::RegisterStrongBenchmarks();
    lt::RegisterFairnessBenchmarks();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lt::PrintSummary();
    lt::PrintStrongSummary();
    // A moment that could not be measured is a fault of the benchmark or the game; a window
    // benchmark skipped for want of a display is not.
    return lt::AnyFailure() ? 1 : 0;
}
