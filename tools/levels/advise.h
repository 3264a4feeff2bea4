// The strong white's table of a level (levels/strong_table.h), worked out by the search
// itself: every board of a white turn but the last, answered.
#pragma once

#include <functional>

#include "levels/level_data.h"
#include "levels/strong_table.h"

namespace lt {

// `answered` is told the boards answered so far and how many there are.
StrongTable WorkOutStrongTable(const LevelData& level, const std::function<void(size_t, size_t)>& answered = {});

}  // namespace lt
