/*
 * Keeps a tree of transforms stored relative to their parents, and tells components when they
 * become live or cease to be. World values are worked out on request by walking up the parents, so
 * no cached value goes stale when an ancestor moves; the world setters convert back through the
 * parent. SetParent, SetActive and Attach end in RefreshLive, which walks down the tree and
 * compares each component's state with what it was last told. Objects without a parent are
 * siblings in the scene's root list.
 */
#include "platform/object.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene.h"

namespace lt {

// --- Transform ---------------------------------------------------------------------------

Vec3 Transform::Position() const {
    if (parent_ == nullptr) return localPosition;
    const Vec2 xy = parent_->TransformPoint(localPosition.Xy());
    const Vec3 p = parent_->Position();
    // Depth uses the parent's own z scale: parent at z 10 with scale 2 and local z 3 give 16.
    // SetPosition divides by the same factor, so the two must change together.
    return {xy.x, xy.y, p.z + localPosition.z * parent_->localScale.z};
}

void Transform::SetPosition(Vec3 world) {
    if (parent_ == nullptr) {
        localPosition = world;
        return;
    }
    const Vec2 xy = parent_->InverseTransformPoint(world.Xy());
    const Vec3 p = parent_->Position();
    // A zero scale counts as 1 here, so that the division cannot store an infinity or NaN.
    const float sz = parent_->localScale.z != 0.0f ? parent_->localScale.z : 1.0f;
    localPosition = {xy.x, xy.y, (world.z - p.z) / sz};
}

float Transform::Rotation() const {
    // The sum is not wrapped: 270 under a parent at 180 gives 450.
    return parent_ == nullptr ? localRotation : parent_->Rotation() + localRotation;
}

void Transform::SetRotation(float worldDegrees) {
    localRotation = parent_ == nullptr ? worldDegrees : worldDegrees - parent_->Rotation();
}

Vec2 Transform::LossyScale() const {
    Vec2 s{localScale.x, localScale.y};
    if (parent_ != nullptr) {
        const Vec2 ps = parent_->LossyScale();
        // A plain product along the chain; rotations between the levels are left out.
        s = {s.x * ps.x, s.y * ps.y};
    }
    return s;
}

Vec2 Transform::TransformPoint(Vec2 local) const {
    // Scale, then turn, then move: (1, 0) with scale 2, rotation 90 and position (5, 0) goes to
    // (2, 0), (0, 2) and (5, 2).
    const Vec2 scaled{local.x * localScale.x, local.y * localScale.y};
    const Vec2 turned = Rotate(scaled, localRotation);
    const Vec2 inParent = turned + Vec2{localPosition.x, localPosition.y};
    return parent_ == nullptr ? inParent : parent_->TransformPoint(inParent);
}

Vec2 Transform::InverseTransformPoint(Vec2 world) const {
    // Undoes TransformPoint in reverse, outermost parent first: (5, 2) goes back to (0, 2), (2, 0)
    // and (1, 0).
    const Vec2 inParent = parent_ == nullptr ? world : parent_->InverseTransformPoint(world);
    const Vec2 turned = Rotate(inParent - Vec2{localPosition.x, localPosition.y}, -localRotation);
    const float sx = localScale.x != 0.0f ? localScale.x : 1.0f;
    const float sy = localScale.y != 0.0f ? localScale.y : 1.0f;
    return {turned.x / sx, turned.y / sy};
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    // The world values must be read before parent_ changes, as they are computed through it.
    const Vec3 worldPos = Position();
    const float worldRot = Rotation();
    const Vec2 worldScale = LossyScale();

    auto& oldSiblings = parent_ != nullptr ? parent_->children_ : object_->GetScene().roots_;
    oldSiblings.erase(std::remove(oldSiblings.begin(), oldSiblings.end(), this), oldSiblings.end());
    parent_ = parent;
    auto& newSiblings = parent_ != nullptr ? parent_->children_ : object_->GetScene().roots_;
    newSiblings.push_back(this);

    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // The world scale is divided by the new parent's: 6 under a parent of 2 stores 3. The z
        // scale is left alone.
        const Vec2 ps = parent_ != nullptr ? parent_->LossyScale() : Vec2{1.0f, 1.0f};
        localScale.x = ps.x != 0.0f ? worldScale.x / ps.x : worldScale.x;
        localScale.y = ps.y != 0.0f ? worldScale.y / ps.y : worldScale.y;
    }
    // The new parent may be active where the old one was not, or the reverse, so the whole subtree
    // is checked again.
    object_->RefreshLive();
}

void Transform::SetAsFirstSibling() {
    auto& siblings = parent_ != nullptr ? parent_->children_ : object_->GetScene().roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.insert(siblings.begin(), this);
}

void Transform::SetAsLastSibling() {
    auto& siblings = parent_ != nullptr ? parent_->children_ : object_->GetScene().roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.push_back(this);
}

int Transform::SiblingIndex() const {
    const auto& siblings = parent_ != nullptr ? parent_->children_ : object_->GetScene().roots_;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// --- GameObject --------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string name, uint64_t id)
    : scene_(&scene), name_(std::move(name)), id_(id), transform_(*this) {}

GameObject::~GameObject() {
    // Components first (they may still look at the object), newest first.
    while (!components_.empty()) components_.pop_back();
}

Engine& GameObject::GetEngine() const { return scene_->GetEngine(); }

bool GameObject::ActiveInHierarchy() const {
    // One inactive, destroyed or unfinished ancestor is enough to make everything below it
    // inactive.
    if (!activeSelf_ || destroyed_ || building_) return false;
    const Transform* parent = transform_.Parent();
    return parent == nullptr || parent->Object().ActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    RefreshLive();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // The owner is set before anything else can reach the component, and RefreshLive comes last
    // because it finds components through the list.
    component->object_ = this;
    GetEngine().RegisterComponent(*component);
    components_.push_back(std::move(component));
    RefreshLive();
}

void GameObject::RefreshLive() {
    // Index loops: a hook may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        // The reference survives a hook that adds components: the vector may move its pointers,
        // but not the components they own.
        Component& c = *components_[i];
        if (c.IsLive() && !c.liveNotified_) {
            if (!c.awoken_) {
                // Set before the call, so a refresh started inside Awake does not run it a second
                // time.
                c.awoken_ = true;
                c.Awake();
                if (!c.IsLive()) continue;  // Awake switched it off again
            }
            c.liveNotified_ = true;
            c.OnEnable();
        } else if (!c.IsLive() && c.liveNotified_) {
            c.liveNotified_ = false;
            // The component's sequences are stopped before its OnDisable runs.
            GetEngine().StopSequences(c);
            c.OnDisable();
        }
    }
    // A copy, because a hook may add or reparent children and so invalidate an iteration over the
    // real list.
    const std::vector<Transform*> children = transform_.Children();
    for (Transform* child : children) child->Object().RefreshLive();
}

}  // namespace lt
