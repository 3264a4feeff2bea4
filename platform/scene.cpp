/*
 * Keeps two views of a scene's objects: objects_ owns them in creation order, while roots_ only
 * points at the transforms without a parent, in sibling order. Creating, adopting and releasing
 * objects must keep the two in step.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/engine.h"

namespace lt {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

// loaded_ is cleared first, so code run by an object's teardown already sees the scene as not
// loaded.
Scene::~Scene() {
    // Children before parents is not needed: objects are torn down newest first, and
    // transforms hold no ownership.
    loaded_ = false;
    while (!objects_.empty()) objects_.pop_back();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name), engine_->NextObjectId());
    // Stays valid after the move, since only the owning pointer changes place.
    GameObject& ref = *object;
    objects_.push_back(std::move(object));
    if (parent != nullptr) {
        ref.transform_.parent_ = parent;
        parent->children_.push_back(&ref.transform_);
    } else {
        roots_.push_back(&ref.transform_);
    }
    return ref;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    roots.reserve(roots_.size());
    for (Transform* t : roots_) roots.push_back(&t->Object());
    return roots;
}

GameObject* Scene::FindObject(std::string_view name) const {
    for (const auto& o : objects_) {
        // Destroyed objects can still be in the list and are skipped; among equal names the oldest
        // entry wins.
        if (!o->IsDestroyed() && o->Name() == name) return o.get();
    }
    return nullptr;
}

void Scene::AddPath(Path path) { paths_.push_back(std::move(path)); }

const Path* Scene::FindPath(std::string_view name) const {
    for (const Path& p : paths_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// Only unlinks the root; the owning pointer in objects_ is left untouched.
void Scene::ReleaseObject(GameObject& object) {
    // Only roots move between scenes; their children come along.
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &object.transform_), roots_.end());
}

void Scene::AdoptObject(std::unique_ptr<GameObject> object) {
    // Must come before the move, which leaves object null.
    roots_.push_back(&object->transform_);
    objects_.push_back(std::move(object));
}

}  // namespace lt
