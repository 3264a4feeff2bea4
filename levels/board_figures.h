// What a level's board looks like, as the level set's measures read it: the outer shape
// (a circle or not), how far apart its spots stand on the screen, what it uses, and how
// near another level's board it comes under the turns and mirrors of the view.
#pragma once

#include <string>
#include <vector>

#include "levels/level_data.h"

namespace lt {

// The path that reaches farthest from the centre.
const LevelPath* OuterPath(const LevelData& level);

// True when the outer path is a circle: its points all lie within 4 % of one radius of
// their centre.
bool OuterIsCircle(const LevelData& level);

// The two spots whose centres come closest on the screen, in logical pixels at the level's
// camera size; a spot of each floor stacked at one place does not count.
struct SpotGap {
    double pixels = 1e9;
    std::string first, second;
};
SpotGap ClosestSpots(const LevelData& level);

// The spot centres' least distance the level set allows, in logical pixels.
inline constexpr double kMinSpotGapPixels = 72.0;

// What the level uses, by the names the level set's table gives them: "third path",
// "secfloor path", "second floor", "blocked", "Clone3", "Clone4", "stars",
// "single-placement".
std::vector<std::string> Mechanics(const LevelData& level);
const std::vector<std::string>& AllMechanics();

// How near two boards come: the least, over the 16 turns and mirrors of the second, of the
// farther of the two boards' path distance and spot distance (each the farthest any point of
// one lies from the other). Computed exactly only below `cap`; `cap` otherwise.
double BoardDistance(const LevelData& a, const LevelData& b, double cap);

// Boards nearer than this are near-duplicates.
inline constexpr double kNearDuplicate = 0.1;

}  // namespace lt
