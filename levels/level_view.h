// Where a level's shape is shown. The interface keeps to a band at the top of the screen and
// a band at the bottom; the shape lives in the play area between them. A replay turns the
// view by a multiple of 45° and may mirror it, always about the camera at the origin, so the
// level gets one camera size that keeps everything of the shape inside the play area at all
// eight turns and their mirrors: the view never jumps between replays.
#pragma once

#include <string>
#include <vector>

#include "levels/level_data.h"
#include "platform/math.h"

namespace lt {

// The logical screen every level is laid out on, in pixels.
inline constexpr Vec2 kLogicalScreen{1080.0f, 1920.0f};

// The play area: logical pixels from the screen centre. Above +kPlayHalfHeight lies the top
// band (shares, meters, stars, results), below −kPlayHalfHeight the bottom band (whose turn,
// remaining dots, the panels).
inline constexpr float kPlayHalfWidth = 510.0f;
inline constexpr float kPlayHalfHeight = 560.0f;

// The camera sizes (half the view height in world units) a level can get: small shapes keep
// the usual scale, large ones are shown smaller, down to where a spot is still easy to tap.
inline constexpr float kMinViewSize = 5.0f;
inline constexpr float kMaxViewSize = 7.0f;

// Sizes of what the level screen draws in the world, in world units.
inline constexpr float kSpotDrawSize = 0.5f;
inline constexpr float kDotSize = 0.42f;
inline constexpr float kHeadSize = 0.2f;
inline constexpr float kTrailWidth = 0.11f;
inline constexpr float kJunctionDrawSize = 0.34f;
inline constexpr float kStarDrawScale = 2.4f;  // a star is drawn this many radii wide
inline constexpr float kStarMarkerSize = kDotSize * 0.7f;  // the star between two star positions

// Something of the shape that must stay in view: a centre and the radius drawn around it,
// and the field of the level file it comes from, for messages.
struct ShapeItem {
    std::string field;
    Vec2 position;
    float radius = 0.0f;
};

// Every point of the level that is drawn: path samples, spots, stars, junctions, heads
// placed away from the spots, and the marker between two star positions.
std::vector<ShapeItem> ShapeItems(const LevelData& level);

// How far from the centre, across the screen or along it, an item can come at any turn of
// the view: the largest projection onto the four axes the eight turns line up with, plus the
// drawn radius.
float Reach(const ShapeItem& item);

// The farthest an item may reach and still fit the play area at the largest camera size.
float MaxReach();

// The camera size that shows an item of this reach at the play area's edge.
float SizeForReach(float reach);

struct ViewFit {
    float size = kMinViewSize;   // the level's camera size
    float reach = 0.0f;          // the reach of its farthest item
    std::string farthest;        // that item's field
};

// The smallest camera size, at least `minimum`, that keeps every item inside the play area.
// It may exceed kMaxViewSize; the loader refuses such a level.
ViewFit FitView(const std::vector<ShapeItem>& items, float minimum = kMinViewSize);

// A world point as the camera sees it at the origin, turned by `degrees` and maybe mirrored,
// in logical pixels from the top-left of the screen.
Vec2 WorldToScreen(Vec2 world, float degrees, bool mirrored, float size);

// True when a screen point (pixels from the top-left) lies inside the play area.
bool InPlayArea(Vec2 screen);

}  // namespace lt
