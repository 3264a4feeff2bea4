// Trigger physics. Every collider is a trigger: the engine reports when two colliders begin
// to overlap and never pushes anything. 2D colliders (circle, box) take part in contacts and
// point queries; 3D colliders (sphere, box) answer ray casts from the camera.
//
// Contacts: at the end of each fixed step the engine finds the pairs of live 2D colliders
// that overlap now and did not at the previous step (or one of which was not live then:
// an object activated onto another touches it). Each such pair is delivered once, lower
// collider id first, pairs in ascending id order: OnTriggerEnter2D on every live component
// of the first collider's object with the second as `other`, then the other way round.
// A pair whose collider has stopped being live by its turn is skipped.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/component.h"
#include "platform/math.h"

namespace lt {

enum class ColliderShape { Circle, Box };

class Collider2D : public Component {
public:
    ColliderShape shape = ColliderShape::Box;
    Vec2 size{1.0f, 1.0f};   // box size in local units
    float radius = 0.5f;     // circle radius in local units
    Vec2 offset;

    const char* KindName() const override { return "Collider2D"; }

    // In world units, with the object's scale applied.
    Vec2 WorldCenter() const;
    Vec2 WorldHalfExtents() const;  // box: half size; circle: radius in both
    bool OverlapsPoint(Vec2 world) const;
    bool Overlaps(const Collider2D& other) const;
};

class Collider3D : public Component {
public:
    ColliderShape shape = ColliderShape::Box;  // Circle means a sphere
    Vec3 size{1.0f, 1.0f, 1.0f};
    float radius = 0.5f;
    Vec3 center;

    const char* KindName() const override { return "Collider3D"; }

    // Distance along the (unit) ray to the first hit, if any.
    std::optional<float> Raycast(Vec3 origin, Vec3 direction, float maxDistance) const;
};

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

struct RaycastHit {
    Collider3D* collider = nullptr;
    float distance = 0.0f;
};

inline int LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1 << layer) : 0; }

}  // namespace lt
