// The levels the tests play. The shipped levels (levels/data) change as the game is designed;
// tests that count on a level's exact shape, spots or results play fixed copies of the
// game's first levels in tests/data/levels instead.
#pragma once

#include <string>

namespace lt {

inline std::string FixtureLevelDir() { return std::string(LOOPTRAIL_TEST_DATA_DIR) + "/levels"; }

}  // namespace lt
