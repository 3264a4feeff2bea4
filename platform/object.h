// Game objects and their transforms. A scene owns its objects; an object owns its components.
// References between objects of a scene are plain pointers: they stay valid for the scene's
// lifetime, because destruction is deferred to the end of the frame and a scene's objects
// die together when it is unloaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace lt {

class Engine;
class Scene;

// Position, rotation about z (degrees, counter-clockwise) and scale, relative to the parent.
class Transform {
public:
    explicit Transform(GameObject& object) : object_(&object) {}

    GameObject& Object() const { return *object_; }

    Vec3 localPosition;
    float localRotation = 0.0f;
    Vec3 localScale{1.0f, 1.0f, 1.0f};

    Vec3 Position() const;             // world position
    void SetPosition(Vec3 world);
    float Rotation() const;            // world rotation about z, degrees
    void SetRotation(float worldDegrees);
    Vec2 LossyScale() const;           // world scale in x and y
    Vec2 TransformPoint(Vec2 local) const;
    Vec2 InverseTransformPoint(Vec2 world) const;

    Transform* Parent() const { return parent_; }
    // keepWorld: the object stays where it is on screen (its local values are recomputed).
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& Children() const { return children_; }
    // Drawn behind its siblings.
    void SetAsFirstSibling();
    void SetAsLastSibling();
    int SiblingIndex() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Scene;

    GameObject* object_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name, uint64_t id);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    uint64_t Id() const { return id_; }

    std::string tag = "Untagged";
    int layer = 0;

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene& GetScene() const { return *scene_; }
    Engine& GetEngine() const;
    bool IsDestroyed() const { return destroyed_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }

    template <class T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.Children()) {
            if (T* t = child->Object().GetComponentInChildren<T>()) return t;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Component;
    friend class Engine;
    friend class Scene;
    friend class Transform;

    void Attach(std::unique_ptr<Component> component);
    // Calls OnEnable / OnDisable on this object and its children after an activity change.
    void RefreshLive();

    Scene* scene_;
    std::string name_;
    uint64_t id_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool building_ = false;  // being filled in from a template: not live yet
    bool pendingDestroy_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace lt
