// How long the strong white takes to answer "the best spot now, and the chance of winning
// with it", as a hint asks it: a search that has thought of nothing before, with the level's
// table of answers worked out ahead (or without one, to see what the table saves), at every
// white turn of rounds played by a white tapping at random. The desktop benchmark and the
// page's test hook measure the same way.
#pragma once

#include <string>

#include "levels/level_data.h"
#include "levels/strong_table.h"

namespace lt {

struct StrongTiming {
    int positions = 0;
    double worst = 0.0;  // seconds
    double mean = 0.0;
    std::string worstAt;                      // the board of the worst answer
    double worstByTurn[3] = {0.0, 0.0, 0.0};  // by white's dots already placed
};

StrongTiming TimeStrongAnswers(const LevelData& level, const StrongTable* table, int rounds);

}  // namespace lt
