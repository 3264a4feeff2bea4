// Moves an object along a named path of the loaded scenes: from wherever it is, straight
// toward the sampled point after the one nearest to it, then point to point, forward or
// backward, looping for ever, at speed × the smoothed frame time per frame. The distance left
// over when a point is reached carries on toward the next point, so the speed is exact.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"

namespace lt {

struct Path;
class Transform;

class PathFollower : public Component {
public:
    const char* KindName() const override { return "PathFollower"; }

    // Starts (or replaces) a follow of the object. An unknown path logs an error and the
    // object does not move.
    static void Follow(Transform& transform, std::string_view pathName, float speed, bool forward);
    // The object stays where it is.
    static void Stop(Transform& transform);

    bool IsFollowing() const { return path_ != nullptr; }
    const std::string& PathName() const { return pathName_; }
    // The path followed and the way round it, while following.
    const Path* Followed() const { return path_; }
    bool Forward() const { return forward_; }

protected:
    void Update() override;

private:
    const Path* path_ = nullptr;
    std::string pathName_;
    float speed_ = 0.0f;
    bool forward_ = true;
    size_t target_ = 0;
};

}  // namespace lt
