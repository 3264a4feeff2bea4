#include "platform/trail.h"

#include <algorithm>

#include "platform/engine.h"

namespace lt {

bool AnimatedTrail::AddPoint(Vec3 point, float duration) {
    if (!points_.empty() && Distance(points_.back(), point) < minDistance) return false;
    // Room for a whole round's line at once, rather than growing while the lines run.
    if (points_.capacity() == 0) points_.reserve(kReservedPoints);
    points_.push_back(point);
    segmentDuration_ = std::max(duration, 0.0f);
    segmentAge_ = 0.0f;
    return true;
}

void AnimatedTrail::Clear() {
    points_.clear();
    segmentAge_ = 0.0f;
}

float AnimatedTrail::Progress() const {
    if (segmentDuration_ <= 0.0f) return 1.0f;
    return std::clamp(segmentAge_ / segmentDuration_, 0.0f, 1.0f);
}

void AnimatedTrail::Update() { segmentAge_ += GetEngine().GetTime().deltaTime; }

}  // namespace lt
