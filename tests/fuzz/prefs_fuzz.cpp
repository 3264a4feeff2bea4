// libFuzzer target: any bytes as a save. The reader either calls the text unreadable or gives
// values and the entries it skipped, and never crashes; what it read survives a save and a
// second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/prefs.h"

namespace {

bool Same(const lt::PrefValue& a, const lt::PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const int32_t* i = std::get_if<int32_t>(&a)) return *i == std::get<int32_t>(b);
    uint32_t x = 0, y = 0;
    const float fa = std::get<float>(a), fb = std::get<float>(b);
    std::memcpy(&x, &fa, sizeof x);
    std::memcpy(&y, &fb, sizeof y);
    return x == y || (fa != fa && fb != fb);  // every NaN is written as "nan"
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const lt::PrefsText read = lt::ParsePrefsText(text);
    if (read.unreadable) return 0;
    const lt::PrefsText again = lt::ParsePrefsText(lt::PrefsSaveText(read.values));
    if (again.unreadable || !again.skipped.empty() || again.values.size() != read.values.size()) __builtin_trap();
    for (const auto& [key, value] : read.values) {
        const auto it = again.values.find(key);
        if (it == again.values.end() || !Same(it->second, value)) __builtin_trap();
    }
    return 0;
}
