// Behaviour components: the game is built of them. The engine calls their lifecycle hooks at
// fixed moments of the frame (see Engine::Step for the order):
//
//   Awake        once, the first time the component is live (its object active in the
//                hierarchy and the component enabled); scene data are already filled in.
//   OnEnable     every time it becomes live, right after Awake the first time.
//   Start        once, at the start of the first frame in which it is live, before any
//                fixed or per-frame step of that frame.
//   FixedUpdate  every fixed step; contacts of that step follow (OnTriggerEnter2D).
//   Update       every frame; then due delayed calls and sequences; then LateUpdate.
//   OnDisable    when it stops being live (deactivated, disabled or destroyed while live).
//   OnApplicationPause  when the application is paused or resumed.
//
// Components of one scene are called in creation order: the order in which the scene's
// builder created them (object by object, component by component).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sequence.h"

namespace lt {

class Collider2D;
class Engine;
class GameObject;
class Transform;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& Object() const { return *object_; }
    // On an object (a component made on its own, to measure with, is not).
    bool Attached() const { return object_ != nullptr; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;

    // Creation order, engine-wide; never reused.
    uint64_t Id() const { return id_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsLive() const;

    // Delayed calls by operation name. An operation must be registered first (usually in
    // the constructor); scheduling an unknown name logs an error and does nothing.
    void Invoke(std::string_view operation, float delaySeconds);
    void CancelInvoke();
    // Cancels only the pending calls of that one operation.
    void CancelInvoke(std::string_view operation);
    bool IsInvoking() const;
    // Runs a registered operation now; false (and a log line) when there is none of that name.
    bool CallOperation(std::string_view operation);
    // Operations with one argument, for buttons: LoadScene("MenuLvls"), LoadNextPack(1).
    // The argument arrives as text; an operation that takes a number parses it.
    bool CallOperation(std::string_view operation, std::string_view argument);
    bool HasOperation(std::string_view operation) const;

    // Begins a timed sequence owned by this component; its first step runs now.
    void StartSequence(Sequence sequence);
    void StopAllSequences();

    // Expires when the component is destroyed: a completion of a platform service that
    // arrives after its scene is gone checks it before calling back.
    std::weak_ptr<const void> LifeToken() const;

    // A readable name for logs and reports: the component kind.
    virtual const char* KindName() const { return "Component"; }

protected:
    void RegisterOperation(std::string name, std::function<void()> operation);
    void RegisterOperationWithArgument(std::string name, std::function<void(std::string_view)> operation);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDestroy() {}

private:
    friend class Engine;
    friend class GameObject;

    GameObject* object_ = nullptr;
    uint64_t id_ = 0;          // creation order, engine-wide
    bool enabled_ = true;
    bool awoken_ = false;
    bool liveNotified_ = false;  // OnEnable has run and OnDisable has not yet
    bool started_ = false;
    bool destroyed_ = false;
    std::map<std::string, std::function<void()>, std::less<>> operations_;
    std::map<std::string, std::function<void(std::string_view)>, std::less<>> argumentOperations_;
    mutable std::shared_ptr<const int> life_;  // made when first asked for
};

}  // namespace lt
