// The primary pointer among the pointers a front end reports (the mouse's left button, each
// finger, the page's pointers): the first one down while none is held is the game's pointer.
// It presses, drags and lifts Input's pointer; the others only count as fingers on the
// glass. While the primary pointer is held only it moves the game's pointer; with none held
// a pointer that moves (a mouse hovering) does, and the wheel turns where it is. Positions
// are logical pixels: each front end maps its own coordinates first.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "platform/input.h"

namespace lt {

class PointerTracker {
public:
    // A pointer's name as its front end gives it, and whether it is a finger (a touch).
    struct Id {
        int64_t id = 0;
        bool touch = false;
        auto operator<=>(const Id&) const = default;
    };

    void Down(Input& input, Id pointer, Vec2 position);
    void Move(Input& input, Id pointer, Vec2 position);
    // Lifted, or cancelled by the system: the same for the game.
    void Up(Input& input, Id pointer, Vec2 position);
    // Notches of the wheel, at `position` when the front end knows where it turned (otherwise
    // where the pointer last was). Notches that are not a number are left out.
    void Wheel(Input& input, float notches, std::optional<Vec2> position = std::nullopt);

    bool HasPrimary() const { return primary_.has_value(); }
    int FingersDown() const { return static_cast<int>(fingers_.size()); }

private:
    void CountFingers(Input& input) const;

    std::optional<Id> primary_;
    std::set<Id> fingers_;  // touches down now
};

}  // namespace lt
