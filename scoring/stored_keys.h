// How each stored key merges when two copies of the game write one save (a window beside a
// headless run, two browser tabs): progress never goes backwards whoever wrote last.
#pragma once

#include <string_view>

#include "platform/prefs.h"

namespace lt {

// "RoundT" and "Compl" count both copies' events; the tutorial flags "tutos" and "tutot" keep
// the larger; a level's completion (3 or more) is never lost; the settings, the menu's page
// and the round-to-round state are the last writer's, for the keys that writer changed.
PrefMerge StoredKeyMerge(std::string_view key);

}  // namespace lt
