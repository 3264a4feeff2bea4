// The animated trail of a moving line: each appended point ends a new segment that grows
// from the previous point over the given duration. Points closer than the minimum distance
// to the last accepted one are dropped, so a trail's size follows the distance travelled.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/render.h"

namespace lt {

class AnimatedTrail : public Drawable {
public:
    AnimatedTrail() { space = DrawSpace::World; }

    float minDistance = 0.05f;       // world units
    float secondsPerSegment = 0.1f;
    float width = 0.12f;             // world units
    Color startColor;                // at the trail's first point
    Color endColor;                  // at its newest point
    // A casing drawn under the line, this wide on each side: where a line crosses one drawn
    // before it, the casing parts them, so both stay readable.
    float outlineWidth = 0.0f;       // world units
    Color outlineColor;

    const char* KindName() const override { return "AnimatedTrail"; }

    // Points a trail makes room for when it starts: more than a round's line needs.
    static constexpr size_t kReservedPoints = 1024;

    // False when the point is too close to the last accepted one.
    bool AddPoint(Vec3 point, float duration);
    void Clear();
    size_t PointCount() const { return points_.size(); }
    const std::vector<Vec3>& Points() const { return points_; }
    // How far the newest segment has grown, 0..1.
    float Progress() const;

    void Draw(Canvas& canvas, const DrawContext& context) const override;

protected:
    void Update() override;

private:
    std::vector<Vec3> points_;
    float segmentDuration_ = 0.0f;
    float segmentAge_ = 0.0f;
};

}  // namespace lt
