/*
 * Keeps a trail's points with one lane for each, added and cleared together so an index fits both
 * lists, and ages the newest segment each frame so Progress can tell how much of it to draw.
 */
#include "platform/trail.h"

#include <algorithm>

#include "platform/engine.h"

namespace lt {

bool AnimatedTrail::AddPoint(Vec3 point, float duration) {
    if (!points_.empty() && Distance(points_.back(), point) < minDistance) return false;
    // Room for a whole round's line at once, rather than growing while the lines run.
    if (points_.capacity() == 0) {
        points_.reserve(kReservedPoints);
        lanes_.reserve(kReservedPoints);
    }
    points_.push_back(point);
    lanes_.push_back({});
    segmentDuration_ = std::max(duration, 0.0f);
    segmentAge_ = 0.0f;
    return true;
}

void AnimatedTrail::SetLane(size_t point, TrailLane lane) {
    if (point >= lanes_.size()) return;
    lanes_[point] = lane;
    // Stays set until Clear, even if the lane is widened again.
    if (lane.width < 1.0f) shared_ = true;
}

void AnimatedTrail::Clear() {
    points_.clear();
    lanes_.clear();
    shared_ = false;
    segmentAge_ = 0.0f;
}

float AnimatedTrail::Progress() const {
    // No duration means fully grown, and the division is never by zero.
    if (segmentDuration_ <= 0.0f) return 1.0f;
    return std::clamp(segmentAge_ / segmentDuration_, 0.0f, 1.0f);
}

void AnimatedTrail::Update() { segmentAge_ += GetEngine().GetTime().deltaTime; }

}  // namespace lt
