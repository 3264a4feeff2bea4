// Rounds of a level played in this process, on the game's own components: the level scene
// is built by the level template, taps go through the main camera as a finger's would, and
// the score manager decides the round. A level tool plays thousands of these, so a round
// ends as soon as it is decided.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "levels/level_data.h"
#include "platform/math.h"

namespace lt {

class Engine;

enum class Outcome { White, Black, Draw, None };

const char* OutcomeName(Outcome outcome);

struct PlacedDot {
    std::string slot;  // "Black 1", "White 2", ...
    std::string spot;
};

struct RoundOutcome {
    Outcome result = Outcome::None;
    double white = 0.0;  // the shares the round ended with
    double black = 0.0;
    std::vector<PlacedDot> dots;  // in the order they were placed
    std::string error;            // why a round gave no result, when it gave none
};

// What the white player sees when its turn comes: the board and nothing else. The
// computer's list and its random numbers are not on the board.
struct WhiteTurn {
    std::vector<std::string> black;  // black's spots so far, in slot order
    std::vector<std::string> white;  // white's spots so far
    std::vector<std::string> open;   // the spots white can take now, in file order
};

// Chooses white's next spot by name; it must be one of `open`.
using WhiteChooser = std::function<std::string(const WhiteTurn&)>;

// How much of the level screen a round played in-process keeps: all of it, or the board alone,
// without the interface over it (the meters, the buttons, the captions, the hint's bulb).
// Nobody reads the interface of a round played to think, and keeping it up costs over a quarter of
// such a round's time (the hint's bulb alone, which looks under every spot for the interface
// in each frame of a white turn, a fifth). The round is the same without it as long as no spot
// lies under it, which the level check holds every level to (a level it finds so cannot be
// shared); every end state and seed of the shipped levels plays the same. The game's check of
// a player's level plays its rounds so.
enum class RoundScreen { Whole, BoardOnly };

// Black as the game's computer, drawing with the engine's generator seeded with `seed`;
// white as the chooser says.
RoundOutcome PlayRound(const LevelData& level, uint64_t seed, const WhiteChooser& white, RoundScreen screen = RoundScreen::Whole);

// White's taps at given frames of 1/60 s from the level's start (a challenge's: the spot by
// name), black as the game's computer seeded with `seed`: the round a challenge code replays.
RoundOutcome PlayTimed(const LevelData& level, uint64_t seed, const std::vector<std::pair<int, std::string>>& white);

// Every dot given: black's spots in slot order (Black 1, 2, 3 as the level plays them) and
// white's likewise. The computer still places black's dots, when and as it always does: on
// a turn-based level its list holds just the given spot when it draws, and a
// single-placement level takes black's three spots in place of the draw it makes at its
// start. So a given round plays exactly as a round with those draws would.
RoundOutcome PlayGiven(const LevelData& level, const std::vector<std::string>& black,
                       const std::vector<std::string>& white, RoundScreen screen = RoundScreen::Whole);

// Where the computer's distance rules measure from before a dot is placed: the black
// markers' positions in a freshly built level scene (a level of 2 dots a side never places
// Black 2, and its third dot keeps away from where that marker waits).
struct MarkerStart {
    Vec3 black1;
    Vec3 black2;
};
MarkerStart BlackMarkerStart(const LevelData& level);

// Runs one round with these stored settings (the language, say) and hands every frame's
// engine to `frame`, from the first frame until the round is decided (or `maxSeconds` of
// play): for tools that look at the screen as it plays.
RoundOutcome PlayWatched(const LevelData& level, uint64_t seed, const WhiteChooser& white,
                         const std::vector<std::pair<std::string, int>>& settings,
                         const std::function<void(const Engine&)>& frame, double maxSeconds = 120.0);

}  // namespace lt
