// The animated trail of a moving line: each appended point ends a new segment that grows
// from the previous point over the given duration. Points closer than the minimum distance
// to the last accepted one are dropped, so a trail's size follows the distance travelled.
// Where lines share a stretch of track, each point can be given a lane: the part of the
// line's width it keeps there, so lines that run along the same track show side by side.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/render.h"

namespace lt {

// The part of a trail's width a point keeps, across the line to the right of its running
// direction, in parts of the width: the lane's centre (from -0.5 to 0.5) and its width (up
// to 1). The whole width is the lane of a line alone on its track.
struct TrailLane {
    float centre = 0.0f;
    float width = 1.0f;
};

inline bool operator==(const TrailLane& a, const TrailLane& b) { return a.centre == b.centre && a.width == b.width; }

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
    // Between lanes side by side, a parting this wide (world units) in the casing's colour,
    // so two lanes of one colour still read as two lines.
    float laneGap = 0.0f;

    const char* KindName() const override { return "AnimatedTrail"; }

    // Points a trail makes room for when it starts: more than a round's line needs.
    static constexpr size_t kReservedPoints = 1024;

    // False when the point is too close to the last accepted one.
    bool AddPoint(Vec3 point, float duration);
    void Clear();
    size_t PointCount() const { return points_.size(); }
    const std::vector<Vec3>& Points() const { return points_; }
    // One lane a point; the whole width until SetLane says otherwise.
    const std::vector<TrailLane>& Lanes() const { return lanes_; }
    void SetLane(size_t point, TrailLane lane);
    // Whether any point keeps less than the whole width.
    bool Shared() const { return shared_; }
    // How far the newest segment has grown, 0..1.
    float Progress() const;

    void Draw(Canvas& canvas, const DrawContext& context) const override;

protected:
    void Update() override;

private:
    std::vector<Vec3> points_;
    std::vector<TrailLane> lanes_;
    bool shared_ = false;
    float segmentDuration_ = 0.0f;
    float segmentAge_ = 0.0f;
};

}  // namespace lt
