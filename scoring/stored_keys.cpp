#include "scoring/stored_keys.h"

#include <array>
#include <utility>

namespace lt {

namespace {

constexpr std::array<std::pair<std::string_view, PrefMerge>, 20> kFixedKeys{{
    {"LangState", PrefMerge::LastWriter},
    {"SpeedState", PrefMerge::LastWriter},
    {"Multi", PrefMerge::LastWriter},
    {"sfx", PrefMerge::LastWriter},
    {"Music", PrefMerge::LastWriter},
    {"s", PrefMerge::LastWriter},
    {"0", PrefMerge::LastWriter},
    {"1", PrefMerge::LastWriter},
    {"2", PrefMerge::LastWriter},
    {"From", PrefMerge::LastWriter},
    {"csb", PrefMerge::LastWriter},
    {"RRow", PrefMerge::LastWriter},  // a streak falls to 0 on a loss: it may go down
    {"RoundT", PrefMerge::Count},
    {"Compl", PrefMerge::Count},
    {"tutos", PrefMerge::Maximum},
    {"tutot", PrefMerge::Maximum},
    {"ReduceMotion", PrefMerge::LastWriter},
    {"LargerText", PrefMerge::LastWriter},
    {"vib", PrefMerge::LastWriter},    // the vibration switch
    {"AdTip", PrefMerge::LastWriter},  // the house card's tip shown last: any number, not a level's
}};

}  // namespace

PrefMerge StoredKeyMerge(std::string_view key) {
    for (const auto& [name, merge] : kFixedKeys) {
        if (name == key) return merge;
    }
    // Every other key is a level's: its progress value, completed from 3 up.
    return PrefMerge::Completion;
}

}  // namespace lt
