// The preference store rewrites the whole save on every change, so one change costs a save:
// these time that save as the number of keys grows (it should grow in step with it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs.h"

namespace {

namespace fs = std::filesystem;

void BM_SaveWithManyKeys(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("looptrail-store-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int keys = static_cast<int>(state.range(0));
    {
        // A save of that many keys, written here at once rather than one change at a time.
        std::ofstream out(dir / "prefs.json");
        out << "{\"version\": 1, \"ints\": {";
        for (int i = 0; i < keys; ++i) out << (i > 0 ? ", " : "") << "\"Key" << i << "\": " << i;
        out << "}, \"floats\": {\"csb\": 0.5}}";
    }
    {
        lt::PrefStore store((dir / "prefs.json").string());
        int32_t round = 0;
        for (auto _ : state) store.SetInt("RoundT", ++round);
    }
    fs::remove_all(dir);
    state.SetComplexityN(keys);
}

}  // namespace

BENCHMARK(BM_SaveWithManyKeys)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity();
