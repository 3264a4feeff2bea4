// What the screens reach of the rounds that come from codes: the main menu opens a code or
// today's daily round through it, and a level's panels keep the daily's result in the code
// records. The game's start-up provides it; a level played alone (the headless runner, a
// screenshot of one level) has none, and its panels offer no codes.
#pragma once

#include <cstdint>
#include <string>

#include "scoring/code_records.h"

namespace lt {

class CodeHost {
public:
    virtual ~CodeHost() = default;
    // Opens a level code or a challenge code in place of the screen shown; false, with one
    // line in `error`, for a code that is refused (the screen says so, nothing else changes).
    virtual bool OpenCode(const std::string& code, std::string& error) = 0;
    // Opens today's daily round; false, with one line, when there is no level to play.
    virtual bool OpenDaily(std::string& error) = 0;
    // The daily results, the streak and the codes opened, in their file beside the save.
    virtual CodeRecords& Records() = 0;
    // Writes them; a failure is logged (the save's banner tells of the save's own).
    virtual void SaveRecords() = 0;
    // Today's UTC day (days since 1970-01-01).
    virtual int64_t Today() const = 0;
};

}  // namespace lt
