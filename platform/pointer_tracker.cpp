#include "platform/pointer_tracker.h"

#include <algorithm>
#include <cmath>

namespace lt {

void PointerTracker::Down(Input& input, Id pointer, Vec2 position) {
    if (pointer.touch) fingers_.insert(pointer);
    if (!primary_) {
        primary_ = pointer;
        input.Press(position);
    }
    CountFingers(input);
}

void PointerTracker::Move(Input& input, Id pointer, Vec2 position) {
    if (!primary_ || (*primary_ == pointer && input.pointerHeld)) input.pointerPosition = position;
}

void PointerTracker::Up(Input& input, Id pointer, Vec2 position) {
    fingers_.erase(pointer);
    if (primary_ && *primary_ == pointer) {
        primary_.reset();
        input.pointerPosition = position;
        input.Release();
    }
    CountFingers(input);
}

void PointerTracker::Wheel(Input& input, float notches, std::optional<Vec2> position) {
    if (!std::isfinite(notches)) return;
    if (position && !primary_) input.pointerPosition = *position;
    input.wheel += notches;
}

// Release sets the count to none; the fingers still on the glass count again, and a held
// mouse button counts as one.
void PointerTracker::CountFingers(Input& input) const {
    if (primary_ || !fingers_.empty()) input.touchCount = std::max(FingersDown(), primary_ ? 1 : 0);
}

}  // namespace lt
