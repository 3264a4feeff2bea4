// Scenes: named sets of objects, built by a scene builder (level scenes from a level file
// plus the level-screen template, the other scenes from code). A scene owns its objects,
// their components, their pending delayed calls and their sequences; unloading it ends all
// of them at the end of the frame.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace lt {

// A named closed path of a level, as sampled points.
struct Path {
    std::string name;
    std::vector<Vec3> points;
};

// Builds an object from a template: the object is new and empty when the builder is called.
using Prefab = std::function<void(GameObject&)>;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    Engine& GetEngine() const { return *engine_; }
    bool IsLoaded() const { return loaded_; }
    // Held still (Engine::HoldScene): none of its components steps, and its clock stands.
    bool Held() const { return held_; }

    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Root objects in their sibling order.
    std::vector<GameObject*> RootObjects() const;
    // The same, as their transforms, without making a list (drawing walks it every frame).
    const std::vector<Transform*>& RootTransforms() const { return roots_; }
    // Every object of the scene, in creation order.
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    GameObject* FindObject(std::string_view name) const;

    void AddPath(Path path);
    const Path* FindPath(std::string_view name) const;
    const std::deque<Path>& Paths() const { return paths_; }

private:
    friend class Engine;
    friend class Transform;
    friend class GameObject;

    bool held_ = false;
    double heldSince_ = 0.0;
    void ReleaseObject(GameObject& object);  // moves ownership out (keep-alive)
    void AdoptObject(std::unique_ptr<GameObject> object);

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::deque<Path> paths_;  // stable addresses: followers keep pointers
};

using SceneBuilder = std::function<void(Scene&)>;

// The state of an asynchronous scene load.
struct SceneLoad {
    std::string name;
    bool isDone = false;
    float progress = 0.0f;
};

}  // namespace lt
