/*
 * Moves an object along a looping list of points by a fixed distance per frame. Follow picks the
 * first target and stores it on a component of the object, Update then walks toward that target
 * and advances it, and Stop clears the path. A null path pointer means idle, and Update returns at
 * once on it.
 */
#include "platform/path_follower.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace lt {

namespace {

// Reads the first point before the loop, so the path must not be empty; Follow checks this first.
// On a tie the lower index wins.
size_t Nearest(const Path& path, Vec3 p) {
    size_t best = 0;
    float bestD = SqrLength(path.points[0] - p);
    for (size_t i = 1; i < path.points.size(); ++i) {
        const float d = SqrLength(path.points[i] - p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

size_t Step(size_t index, size_t count, bool forward) {
    if (forward) return index + 1 < count ? index + 1 : 0;
    // Testing for zero first keeps the unsigned index from wrapping below zero. With 4 points,
    // backward from 0 gives 3.
    return index > 0 ? index - 1 : count - 1;
}

}  // namespace

void PathFollower::Follow(Transform& transform, std::string_view pathName, float speed, bool forward) {
    GameObject& object = transform.Object();
    PathFollower* follower = object.GetComponent<PathFollower>();
    if (follower == nullptr) follower = &object.AddComponent<PathFollower>();
    const Path* path = object.GetEngine().FindPath(pathName, &object.GetScene());
    follower->pathName_ = std::string(pathName);
    if (path == nullptr || path->points.empty()) {
        Log::Error("No path named \"" + std::string(pathName) + "\" for \"" + object.Name() + "\" to follow");
        // A failed lookup also ends a follow already in progress, though the requested name stays
        // stored.
        follower->path_ = nullptr;
        return;
    }
    follower->path_ = path;
    follower->speed_ = speed;
    follower->forward_ = forward;
    follower->target_ = Step(Nearest(*path, transform.Position()), path->points.size(), forward);
}

void PathFollower::Stop(Transform& transform) {
    if (auto* follower = transform.Object().GetComponent<PathFollower>()) {
        follower->path_ = nullptr;
        follower->pathName_.clear();
    }
}

void PathFollower::Update() {
    if (path_ == nullptr) return;
    const std::vector<Vec3>& points = path_->points;
    Transform& t = GetTransform();
    Vec3 pos = t.Position();
    float left = speed_ * GetEngine().GetTime().smoothDeltaTime;
    // Each lap can only pass every point once, so a path of repeated points cannot spin.
    for (size_t guard = 0; left > 0.0f && guard <= points.size(); ++guard) {
        const Vec3 to = points[target_];
        const float d = Distance(pos, to);
        if (d > left) {
            // Here d exceeds a positive left, so the division is safe from zero. With 5 left and
            // points 3 and then 8 away, the first is reached and the remaining 2 covers a quarter
            // of the next leg.
            pos = pos + (to - pos) * (left / d);
            left = 0.0f;
            break;
        }
        pos = to;
        left -= d;
        target_ = Step(target_, points.size(), forward_);
    }
    t.SetPosition(pos);
}

}  // namespace lt
