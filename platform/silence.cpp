/*
 * Recomputes the mixer's volume from the held reasons on each change, so a mixer attached late
 * gets the current state at once.
 */
#include "platform/silence.h"

#include "platform/audio.h"

namespace lt {

void Silence::SetMixer(Mixer* mixer) {
    mixer_ = mixer;
    Apply();
}

void Silence::Hold(std::string_view reason) {
    if (reason.empty()) return;
    reasons_.emplace(reason);
    Apply();
}

void Silence::Release(std::string_view reason) {
    // Releasing a reason that is not held leaves the set unchanged.
    if (const auto it = reasons_.find(reason); it != reasons_.end()) reasons_.erase(it);
    Apply();
}

bool Silence::Holds(std::string_view reason) const { return reasons_.find(reason) != reasons_.end(); }

void Silence::Apply() {
    if (mixer_ != nullptr) mixer_->SetListenerVolume(Silent() ? 0.0f : 1.0f);
}

}  // namespace lt
