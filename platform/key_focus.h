// Playing with keys: Tab and the arrow keys move a focus through what can be pressed on the
// screen now (the live controls a tap would reach, and the things the game marks as targets,
// such as a round's free spots), in reading order; Enter or Space presses the focused one as
// a tap at its centre would, through the same path as a finger. A ring shows the focus
// while keys are in use; a tap of the pointer hides it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace lt {

class Engine;
class Canvas;

// A thing in the world the keys can reach (a spot of the board): pressed as a tap on its
// place through the main camera. `Reachable` says whether it takes a press now.
class KeyTarget : public Component {
public:
    const char* KindName() const override { return "KeyTarget"; }
    float radius = 0.5f;  // world units: the ring is drawn this far round the place
    std::function<bool()> reachable;
};

// What the keys can reach on the screen now, in reading order (top to bottom, then left to
// right): its object's id, name, centre and half size in logical screen pixels.
struct FocusItem {
    uint64_t id = 0;
    std::string name;
    Vec2 center;
    Vec2 half;
    bool round = false;  // a world target: the ring is a circle
    std::string spoken;  // what a screen reader says of it: its label and the texts on it
};
std::vector<FocusItem> FocusItems(const Engine& engine);

class KeyFocus {
public:
    // Before the frame's components: moves the focus by the frame's keys and turns a press of
    // Enter or Space into a tap at the focused item (down this frame, up the next).
    void Step(Engine& engine);
    // The ring round the focused item, when keys are in use.
    void Draw(const Engine& engine, Canvas& canvas) const;

    // Two bands, so that one of them stands out on any ground: a light one outside, a dark
    // one inside.
    Color ringColor{1.0f, 0.8f, 0.35f, 1.0f};
    Color ringInner{0.1f, 0.1f, 0.14f, 1.0f};
    // The focused item now; empty when none is or the ring is hidden.
    const FocusItem* Focused() const { return shown_ ? &focused_ : nullptr; }
    // A screen that moves what it edits with the arrow keys takes them, each frame it does,
    // for the frame after: the focus moves with Tab alone then.
    void TakeArrows() { arrowsTaken_ = true; }

private:
    bool arrowsTaken_ = false;
    FocusItem focused_;
    bool shown_ = false;
    bool releaseNext_ = false;
    Vec2 releaseAt_;
};

}  // namespace lt
