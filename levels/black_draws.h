// The computer's draws as probabilities. The game's computer draws one spot at random; a
// player who thinks ahead weighs every spot it could draw. These functions follow the
// computer's rules step by step (its list, `blRand`, the spacing from black's earlier dots,
// the spots it drops for good) and give every outcome with its chance.
#pragma once

#include <string>
#include <vector>

#include "levels/level_data.h"
#include "platform/math.h"

namespace lt {

// Spots are indices into the level's `spots`.
struct BlackDraw {
    double chance = 0.0;
    int spot = -1;
    std::vector<int> list;  // the computer's list after the draw
};

// Black 1: one of the first `blRand` entries; the drawn one leaves the list.
std::vector<BlackDraw> Black1Draws(const std::vector<int>& list, int blRand);

// Black 2, one second after White 1: white's spot leaves the list, then the draw keeps
// farther than the spacing from Black 1 while at least 4 entries remain; a spot too close
// leaves the list for good. The drawn one leaves it too.
std::vector<BlackDraw> Black2Draws(const LevelData& level, const std::vector<int>& list, int blRand, Vec3 black1,
                                   Vec3 white1);

// Black 3, one second after White 2: white's spot leaves the list, then the draw keeps
// farther than the spacing from Black 2 and Black 1 while at least 2 entries remain.
// `black2` is where that marker stands: on a level of 2 dots a side, where the level put it.
std::vector<BlackDraw> Black3Draws(const LevelData& level, const std::vector<int>& list, int blRand, Vec3 black1,
                                   Vec3 black2, Vec3 white2);

// A single-placement level draws black's three spots at once, from `enemySpots`: the first
// from the first half of the list, the third from the second half, the second from
// anywhere but the other two.
struct SingleDraw {
    double chance = 0.0;
    int spots[3] = {-1, -1, -1};  // Black 1, 2, 3
};
std::vector<SingleDraw> SinglePlacementDraws(const LevelData& level);

// Who places at each step of a round, in the order the level plays them: one, two or three
// dots a side turn by turn, black first; on a single-placement level black's three dots are
// down before white's two taps.
enum class PlaceSlot { Black1, White1, Black2, White2, Black3, White3 };
std::vector<PlaceSlot> PlacementOrder(const LevelData& level);
bool IsWhite(PlaceSlot slot);

// The computer's list at the start of a turn-based round, as spot indices.
std::vector<int> StartList(const LevelData& level);

// The spots white may take with these dots down (spot indices, in the level's order): never a
// blocked one on a turn-based level, only those of a tappable floor on a single-placement one.
std::vector<int> WhiteOptions(const LevelData& level, const std::vector<int>& black, const std::vector<int>& white);

// The computer's draws at a black slot of a turn-based round, from its list and the dots
// down so far; `black2Start` is where the Black 2 marker waits before it is placed
// (MarkerStart in round_play.h).
std::vector<BlackDraw> DrawsAt(const LevelData& level, PlaceSlot slot, const std::vector<int>& list,
                               const std::vector<int>& black, const std::vector<int>& white, Vec3 black2Start);

// A round known by which slot took which spot: black's spot indices in slot order, '|',
// white's ("3,0,|5,1,").
std::string RoundKey(const std::vector<int>& black, const std::vector<int>& white);

// Where a dot sits: the computer's at the spot's own position, a tap's at depth 0.
Vec3 SpotPosition(const LevelData& level, int spot);
Vec3 TappedPosition(const LevelData& level, int spot);

}  // namespace lt
