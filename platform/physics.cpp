/*
 * Answers whether 2D colliders overlap or contain a point, and where a ray meets a 3D collider.
 * Each query derives centre and extents afresh from the transform, so there is no cached state to
 * refresh after a move. Tests against a box first turn the other shape or ray into the box's
 * unrotated frame. Exact touching counts as contact throughout.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"

namespace lt {

namespace {

bool IsCircle(const Collider2D& c) { return c.shape == ColliderShape::Circle; }

// Box colliders turn with their object; the tests below work in the box's own frame.
Vec2 ToBoxFrame(const Collider2D& box, Vec2 world) {
    return Rotate(world - box.WorldCenter(), -box.GetTransform().Rotation());
}

}  // namespace

Vec2 Collider2D::WorldCenter() const { return GetTransform().TransformPoint(offset); }

Vec2 Collider2D::WorldHalfExtents() const {
    const Vec2 s = GetTransform().LossyScale();
    // A mirrored object has negative scale; without the absolute value the extents would turn
    // negative and the clamp in Overlaps would get reversed bounds.
    const Vec2 scale{std::fabs(s.x), std::fabs(s.y)};
    if (IsCircle(*this)) {
        // A circle stays a circle under uneven scale by taking the larger axis: radius 0.5 at
        // scale (2, 3) becomes 1.5.
        const float r = radius * std::max(scale.x, scale.y);
        return {r, r};
    }
    // These extents ignore rotation, so they only make sense along the box's own axes.
    return {size.x * 0.5f * scale.x, size.y * 0.5f * scale.y};
}

bool Collider2D::OverlapsPoint(Vec2 world) const {
    const Vec2 half = WorldHalfExtents();
    if (IsCircle(*this)) {
        const Vec2 d = world - WorldCenter();
        return Dot(d, d) <= half.x * half.x;
    }
    const Vec2 p = ToBoxFrame(*this, world);
    return std::fabs(p.x) <= half.x && std::fabs(p.y) <= half.y;
}

bool Collider2D::Overlaps(const Collider2D& other) const {
    const Vec2 ha = WorldHalfExtents();
    const Vec2 hb = other.WorldHalfExtents();
    if (IsCircle(*this) && IsCircle(other)) {
        const Vec2 d = other.WorldCenter() - WorldCenter();
        const float r = ha.x + hb.x;
        return Dot(d, d) <= r * r;
    }
    if (IsCircle(*this) != IsCircle(other)) {
        const Collider2D& circle = IsCircle(*this) ? *this : other;
        const Collider2D& box = IsCircle(*this) ? other : *this;
        const Vec2 half = box.WorldHalfExtents();
        const Vec2 p = ToBoxFrame(box, circle.WorldCenter());
        // Clamping gives the box point closest to the circle's centre. For half size (1, 1) and
        // centre (3, 0.5) it is (1, 0.5), so a radius of 2 or more overlaps. A centre inside the
        // box gives distance zero.
        const Vec2 nearest{std::clamp(p.x, -half.x, half.x), std::clamp(p.y, -half.y, half.y)};
        const Vec2 d = p - nearest;
        const float r = circle.WorldHalfExtents().x;
        return Dot(d, d) <= r * r;
    }
    // Two boxes: separating axes of both frames.
    const Vec2 ca = WorldCenter();
    const Vec2 cb = other.WorldCenter();
    const float ra = GetTransform().Rotation();
    const float rb = other.GetTransform().Rotation();
    const Vec2 axes[4] = {Rotate({1, 0}, ra), Rotate({0, 1}, ra), Rotate({1, 0}, rb), Rotate({0, 1}, rb)};
    // Half-edge vectors in world space; their projections onto an axis add up to the box's
    // half-width along it.
    const Vec2 a1 = axes[0] * ha.x, a2 = axes[1] * ha.y, b1 = axes[2] * hb.x, b2 = axes[3] * hb.y;
    const Vec2 d = cb - ca;
    for (const Vec2& axis : axes) {
        const float projA = std::fabs(Dot(a1, axis)) + std::fabs(Dot(a2, axis));
        const float projB = std::fabs(Dot(b1, axis)) + std::fabs(Dot(b2, axis));
        // One axis with a gap proves the boxes apart. The strict comparison lets boxes that just
        // touch overlap.
        if (std::fabs(Dot(d, axis)) > projA + projB) return false;
    }
    return true;
}

std::optional<float> Collider3D::Raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
    const Transform& t = GetTransform();
    const Vec2 s = t.LossyScale();
    const Vec3 world = t.Position();
    const Vec2 c2 = t.TransformPoint(center.Xy());
    const Vec3 c{c2.x, c2.y, world.z + center.z};
    if (shape == ColliderShape::Circle) {
        const float r = radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(t.localScale.z)});
        const Vec3 oc = origin - c;
        const float b = oc.x * direction.x + oc.y * direction.y + oc.z * direction.z;
        const float cc = SqrLength(oc) - r * r;
        // The quadratic for the hit distance, simplified by assuming a unit direction. From 5
        // units in front of a sphere of radius 1, b is -5, cc is 24 and disc is 1, giving a hit at
        // 4.
        const float disc = b * b - cc;
        if (disc < 0.0f) return std::nullopt;
        float dist = -b - std::sqrt(disc);
        // A negative near root means the ray starts inside or past the sphere; the far root is
        // then the exit point, or negative too when the sphere lies behind.
        if (dist < 0.0f) dist = -b + std::sqrt(disc);
        if (dist < 0.0f || dist > maxDistance) return std::nullopt;
        return dist;
    }
    // A box turned about z: the ray goes into the box's frame, then the slab test.
    const float rot = t.Rotation();
    const Vec2 o2 = Rotate(origin.Xy() - c.Xy(), -rot);
    const Vec2 d2 = Rotate(direction.Xy(), -rot);
    const float o[3] = {o2.x, o2.y, origin.z - c.z};
    const float d[3] = {d2.x, d2.y, direction.z};
    const float half[3] = {size.x * 0.5f * std::fabs(s.x), size.y * 0.5f * std::fabs(s.y),
                           size.z * 0.5f * std::fabs(t.localScale.z)};
    // Starting the interval at zero discards whatever lies behind the origin.
    float tmin = 0.0f;
    float tmax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them, so it misses unless it already
        // runs between them; this also avoids dividing by nearly zero.
        if (std::fabs(d[i]) < 1e-9f) {
            if (std::fabs(o[i]) > half[i]) return std::nullopt;
            continue;
        }
        float t1 = (-half[i] - o[i]) / d[i];
        float t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        // The ray is inside the box only while it is between all three pairs of faces, so an empty
        // interval is a miss.
        if (tmin > tmax) return std::nullopt;
    }
    // A ray starting inside the box returns 0, unlike the sphere, which returns the exit distance.
    return tmin;
}

}  // namespace lt
