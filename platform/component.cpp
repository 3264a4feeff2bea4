/*
 * Ties a component to its object and engine and lets its operations be called by name. Operations
 * sit in two tables, with and without an argument, which the CallOperation overloads search.
 * Delayed calls and sequences are handed to the engine with this component as their owner, so they
 * can be cancelled per component.
 */
#include "platform/component.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"

namespace lt {

Component::~Component() {
    if (object_ != nullptr) object_->GetEngine().UnregisterComponent(*this);
}

Transform& Component::GetTransform() const { return object_->GetTransform(); }

Engine& Component::GetEngine() const { return object_->GetEngine(); }

std::weak_ptr<const void> Component::LifeToken() const {
    // Made on first request. The caller gets only a weak pointer, so holding one does not keep the
    // token alive.
    if (!life_) life_ = std::make_shared<const int>(0);
    return life_;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag must change first, because IsLive reads it.
    object_->RefreshLive();
}

bool Component::IsLive() const {
    // The null test comes before the calls through object_, so a component without an object is
    // simply not live.
    return enabled_ && !destroyed_ && object_ != nullptr && object_->GetScene().IsLoaded() &&
           object_->ActiveInHierarchy();
}

void Component::RegisterOperation(std::string name, std::function<void()> operation) {
    // Registering a name again replaces the earlier operation.
    operations_[std::move(name)] = std::move(operation);
}

void Component::RegisterOperationWithArgument(std::string name, std::function<void(std::string_view)> operation) {
    argumentOperations_[std::move(name)] = std::move(operation);
}

bool Component::HasOperation(std::string_view operation) const {
    return operations_.find(operation) != operations_.end() ||
           argumentOperations_.find(operation) != argumentOperations_.end();
}

bool Component::CallOperation(std::string_view operation, std::string_view argument) {
    const auto it = argumentOperations_.find(operation);
    if (it == argumentOperations_.end()) {
        // An empty argument may fall back to the plain operation of that name; a non-empty one
        // fails rather than being silently dropped.
        if (argument.empty()) return CallOperation(operation);
        Log::Error(std::string(KindName()) + " on \"" + object_->Name() + "\" has no operation \"" +
                   std::string(operation) + "\" taking an argument");
        return false;
    }
    const std::function<void(std::string_view)> call = it->second;
    call(argument);
    return true;
}

void Component::Invoke(std::string_view operation, float delaySeconds) {
    // Either table will do here, so an unknown name is reported now and nothing is scheduled.
    if (!HasOperation(operation)) {
        Log::Error(std::string(KindName()) + " on \"" + object_->Name() + "\" has no operation \"" +
                   std::string(operation) + "\" to call");
        return;
    }
    // The name is copied into a string because the caller's view may not outlive the delay.
    GetEngine().ScheduleCall(*this, std::string(operation), delaySeconds);
}

bool Component::CallOperation(std::string_view operation) {
    const auto it = operations_.find(operation);
    if (it == operations_.end()) {
        Log::Error(std::string(KindName()) + " on \"" + object_->Name() + "\" has no operation \"" +
                   std::string(operation) + "\" to call");
        return false;
    }
    // Copy: the operation may register or replace operations while it runs.
    const std::function<void()> call = it->second;
    call();
    return true;
}

void Component::CancelInvoke() { GetEngine().CancelCalls(*this); }

void Component::CancelInvoke(std::string_view operation) { GetEngine().CancelCalls(*this, operation); }

bool Component::IsInvoking() const { return GetEngine().HasCalls(*this); }

void Component::StartSequence(Sequence sequence) { GetEngine().StartSequence(*this, std::move(sequence)); }

void Component::StopAllSequences() { GetEngine().StopSequences(*this); }

}  // namespace lt
