#include "levels/level_view.h"

#include <algorithm>
#include <cmath>

namespace lt {

namespace {

std::string Index(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

// Half the logical screen height: world units per pixel are size / this.
constexpr float kHalfScreenHeight = kLogicalScreen.y * 0.5f;

// The narrower half of the play area bounds every turn: a turn of 90° puts what was along
// the screen across it.
constexpr float kPlayHalfExtent = kPlayHalfWidth < kPlayHalfHeight ? kPlayHalfWidth : kPlayHalfHeight;

}  // namespace

std::vector<ShapeItem> ShapeItems(const LevelData& level) {
    std::vector<ShapeItem> items;
    const float headRadius = std::max(kHeadSize, kTrailWidth) * 0.5f;
    for (size_t i = 0; i < level.paths.size(); ++i) {
        const std::string field = Index("paths", i) + ".points";
        for (const Vec3& p : level.paths[i].points) items.push_back({field, p.Xy(), headRadius});
    }
    const float spotRadius = std::max(kSpotDrawSize, kDotSize) * 0.5f;
    for (size_t i = 0; i < level.spots.size(); ++i) {
        items.push_back({Index("spots", i) + ".pos", level.spots[i].position.Xy(), spotRadius});
    }
    for (size_t i = 0; i < level.stars.size(); ++i) {
        const LevelStar& s = level.stars[i];
        items.push_back({Index("stars", i) + ".pos", s.position.Xy(), s.radius * kStarDrawScale * 0.5f});
    }
    for (size_t i = 0; i < level.junctions.size(); ++i) {
        const LevelJunction& j = level.junctions[i];
        const std::string field = Index("junctions", i);
        items.push_back({field + ".pos", j.position.Xy(), std::max(kJunctionDrawSize * 0.5f, j.radius)});
        for (size_t h = 0; h < j.heads.size(); ++h) {
            items.push_back({Index(field + ".heads", h) + ".pos", j.heads[h].position.Xy(), kHeadSize * 0.5f});
        }
    }
    for (size_t i = 0; i < level.heads.size(); ++i) {
        if (level.heads[i].position) {
            items.push_back({Index("heads", i) + ".pos", level.heads[i].position->Xy(), kHeadSize * 0.5f});
        }
    }
    // A single-placement round shows a marker halfway between two neighbouring star positions.
    for (size_t i = 1; i < level.starPositions.size(); ++i) {
        const Vec3 mid = Lerp(level.starPositions[i - 1], level.starPositions[i], 0.5f);
        items.push_back({Index("starPositions", i), mid.Xy(), kDotSize * 0.5f});
    }
    return items;
}

float Reach(const ShapeItem& item) {
    // The eight turns line the point up with four axes: 0°, 45°, 90° and 135°; a mirror maps
    // each of them onto one of the others.
    const float diagonal = std::sqrt(0.5f);
    const Vec2 p = item.position;
    const float along = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.x + p.y) * diagonal,
                                  std::fabs(p.x - p.y) * diagonal});
    return along + item.radius;
}

float MaxReach() { return kPlayHalfExtent * kMaxViewSize / kHalfScreenHeight; }

float SizeForReach(float reach) { return reach * kHalfScreenHeight / kPlayHalfExtent; }

ViewFit FitView(const std::vector<ShapeItem>& items, float minimum) {
    ViewFit fit;
    fit.size = minimum;
    for (const ShapeItem& item : items) {
        const float reach = Reach(item);
        if (reach > fit.reach) {
            fit.reach = reach;
            fit.farthest = item.field;
        }
    }
    fit.size = std::max(minimum, SizeForReach(fit.reach));
    return fit;
}

Vec2 WorldToScreen(Vec2 world, float degrees, bool mirrored, float size) {
    Vec2 view = Rotate(world, -degrees);
    if (mirrored) view.x = -view.x;
    const float pixelsPerUnit = kHalfScreenHeight / size;
    return {kLogicalScreen.x * 0.5f + view.x * pixelsPerUnit, kHalfScreenHeight - view.y * pixelsPerUnit};
}

bool InPlayArea(Vec2 screen) {
    return std::fabs(screen.x - kLogicalScreen.x * 0.5f) <= kPlayHalfWidth &&
           std::fabs(screen.y - kHalfScreenHeight) <= kPlayHalfHeight;
}

}  // namespace lt
