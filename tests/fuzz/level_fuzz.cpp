// libFuzzer target: any bytes as a level file. The loader either refuses them in one line of
// text (no control character, names cut short) or builds a level, and the level's first
// seconds are played (both sides tapping the first free spot) without a crash, a leak,
// undefined behaviour or a round that never stops costing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/sim.h"
#include "levels/level_loader.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > lt::kMaxLevelFileBytes) return 0;  // the file reader refuses these unread
    const std::string text(reinterpret_cast<const char*>(data), size);
    const lt::LevelLoad load = lt::ParseLevel(text, "fuzz.json");
    if (!load.level) {
        // One line of plain text, names cut short: no control character, no page of echo.
        if (!load.error) __builtin_trap();
        const std::string line = load.error->Line();
        if (line.size() > 1024 || !lt::IsValidUtf8(line)) __builtin_trap();
        for (const char c : line) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
        }
        return 0;
    }
    lt::SimOptions options;
    options.seed = size;
    options.autoWhite = lt::AutoPolicy::First;
    options.autoBlack = lt::AutoPolicy::First;
    options.thinkSeconds = 0.1;
    options.fps = 30;
    options.maxSeconds = 6.0;
    lt::RunSimLevel(options, *load.level);
    return 0;
}
