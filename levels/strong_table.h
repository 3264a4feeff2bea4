// The strong white's answers worked out ahead, one table per level, shipped beside the level
// files (`strong/<level file>`, written by `looptrail-levels advise`): the board of every
// white turn but the last, with the strong white's spot there, the expected result of the
// round with it and its chance of a win. The last turn needs no table: each spot there is one
// round to play. A table belongs to the level file it was worked out from, byte for byte
// (its fingerprint); a table of another version of the level is not used.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "levels/level_data.h"
#include "levels/round_play.h"

namespace lt {

struct StrongAnswer {
    std::string spot;
    double value = 0.0;  // win 1, draw ½
    double win = 0.0;
};

struct StrongTable {
    std::string level;        // the level's key
    std::string fingerprint;  // of the level file it was worked out from
    std::map<std::string, StrongAnswer> answers;  // by BoardKey
};

// "S1,S4|S2": black's spots in slot order, then white's.
std::string BoardKey(const WhiteTurn& turn);

// The fingerprint of a level file's bytes (FNV-1a, 16 hex digits); empty when it cannot be read.
std::string LevelFingerprint(const std::string& levelFile);

// Where a level's table lies: `strong/` in the level file's folder, under the file's name.
std::string StrongTablePath(const std::string& levelFile);

// The table as text, and read back. Reading names the file and the field it refuses.
std::string StrongTableText(const StrongTable& table);
struct StrongTableLoad {
    std::optional<StrongTable> table;
    std::string error;  // one line, when there is no table
};
StrongTableLoad ParseStrongTable(const std::string& text, const std::string& file);

// The table of this level, if one is shipped and was worked out from this very file.
StrongTableLoad LoadStrongTable(const LevelData& level);

// Whether this level's table is still on its way (the web page fetches the tables after the
// game starts): a reader waits, showing that it thinks, and loads it once it is here.
bool StrongTableArriving(const LevelData& level);

}  // namespace lt
