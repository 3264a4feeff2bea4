// looptrail-soak: plays every shipped level with several seeds in both player modes, both sides
// tapping at random, and fails on the first round that does not come to a result. Built with
// the address and undefined-behaviour sanitizers it is the test command's short soak; with
// --seeds it runs as long as one likes.
//
//   looptrail-soak [--seeds N] [--first-seed N]
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/sim.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "platform/log.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    using namespace lt;
    Log::SetEchoWarnings(true);
    int64_t seeds = 3;
    int64_t firstSeed = 1;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string error;
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--seeds" && hasValue) {
            if (!cli::ParseWholeNumber("--seeds", args[++i], 1, 1000000, seeds, error)) {
                std::fprintf(stderr, "looptrail-soak: %s\n", error.c_str());
                return 2;
            }
        } else if (args[i] == "--first-seed" && hasValue) {
            if (!cli::ParseWholeNumber("--first-seed", args[++i], 0, INT64_MAX / 2, firstSeed, error)) {
                std::fprintf(stderr, "looptrail-soak: %s\n", error.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: looptrail-soak [--seeds N] [--first-seed N]\n");
            return 2;
        }
    }
    const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    for (const LevelError& e : set.errors) {
        std::fprintf(stderr, "looptrail-soak: %s\n", e.Line().c_str());
        return 3;
    }
    long rounds = 0;
    for (const LevelData& level : set.levels) {
        for (int64_t seed = firstSeed; seed < firstSeed + seeds; ++seed) {
            for (int players : {1, 2}) {
                SimOptions o;
                o.levelFile = level.file;
                o.seed = static_cast<uint64_t>(seed);
                o.players = players;
                o.autoWhite = AutoPolicy::Random;
                o.autoBlack = AutoPolicy::Random;
                o.maxSeconds = 180;
                const SimResult r = RunSimLevel(o, level);
                ++rounds;
                if (r.exitCode != 0) {
                    std::fprintf(stderr, "looptrail-soak: %s, seed %lld, %d player(s): %s\n", level.file.c_str(),
                                 static_cast<long long>(seed), players, SanitizeUtf8(r.error).c_str());
                    return 1;
                }
            }
        }
    }
    std::printf("looptrail-soak: %ld rounds on %zu levels (%lld seeds, 1 and 2 players), every one decided\n", rounds,
                set.levels.size(), static_cast<long long>(seeds));
    return 0;
}
