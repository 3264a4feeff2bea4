// The checks a level must pass before it ships: the loader's own, and what a player sees of
// it. Every spot, path, star and junction lies inside the play area at every turn and mirror
// a replay can show; spots of one floor keep two heads apart, and no spot hides under
// another's tap area; no spot, star or junction is drawn over another; the lines a junction releases can stop each other, whichever side's
// line claims it; nothing of the shape lies under the interface while a round is played;
// every level has its title in English and in Turkish.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "levels/level_data.h"

namespace lt {

struct CheckProblem {
    std::string file;
    std::string field;
    std::string message;

    std::string Line() const;  // "file: field: message"
};

// Spots of one floor keep at least this far apart, in world units: two heads' widths.
float MinimumSpotGap();

// What the interface shows while a round of the level is played, from its start until the
// round is decided: a box on the logical screen (pixels, y down) for each object that draws
// something visible, full-screen covers left out.
struct InterfaceBox {
    std::string name;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};
struct InterfaceSeen {
    std::vector<InterfaceBox> boxes;
    std::string error;  // the round gave no result
};
// `lang` as the store keeps it: 1 Turkish, 2 English.
InterfaceSeen InterfaceDuringRound(const LevelData& level, int lang);

// Reads the file with the game's loader and checks what the loader has read.
std::vector<CheckProblem> CheckLevelFile(const std::string& file);

// The rules beyond the loader's, on a level it has read.
std::vector<CheckProblem> CheckLevel(const LevelData& level);

// The same in two parts: the board's, which play no round (`titles`: the title in both
// languages, as every shipped level has), and the interface's, which plays a round in each
// language and looks at what the screen shows over the board.
std::vector<CheckProblem> CheckBoard(const LevelData& level, bool titles = true);
std::vector<CheckProblem> CheckInterface(const LevelData& level);

// The interface's part one language at a time, a round each: English, then Turkish. A thing
// found in both is said once. True once both are done.
class InterfaceCheck {
public:
    explicit InterfaceCheck(const LevelData& level);
    bool Next(std::vector<CheckProblem>& out);

private:
    const LevelData& level_;
    int next_ = 0;
    std::map<std::string, bool> reported_;
};

}  // namespace lt
