// What the player did this frame. A front end (window, headless runner, test) fills it in
// before each Engine::Step; the engine clears the per-frame parts at the end of the step.
// Positions are logical screen pixels, origin top-left, y down.
#pragma once

#include "platform/math.h"

namespace lt {

struct Input {
    // The primary pointer (the left mouse button, or the first touch).
    bool pointerDown = false;   // went down during this frame
    bool pointerUp = false;     // went up during this frame
    bool pointerHeld = false;   // is down now
    Vec2 pointerPosition;
    int touchCount = 0;         // fingers (or the held mouse button) on the screen now
    bool backDown = false;      // the back key (Escape, the phone's back key) went down
    // Notches of the mouse wheel this frame, at pointerPosition; positive away from the
    // player (scrolling toward the top of a list).
    float wheel = 0.0f;
    // The keys: +1 for Tab and the right and down arrows, -1 for Shift+Tab and the left and
    // up arrows (the focus moves by it); Enter or Space pressed.
    int focusStep = 0;
    bool activate = false;
    // The editing keys, for a screen that edits with them (the level editor): this frame's
    // arrow keys as a direction (x to the right, y up; they move the focus as well unless the
    // screen takes them, KeyFocus::TakeArrows), Delete or Backspace, undo (Ctrl+Z) and redo
    // (Ctrl+Shift+Z or Ctrl+Y; the Command key for Ctrl on a Mac).
    Vec2 arrows;
    bool deleteDown = false;
    bool undoDown = false;
    bool redoDown = false;

    void Press(Vec2 position) {
        pointerDown = true;
        pointerHeld = true;
        pointerPosition = position;
        if (touchCount == 0) touchCount = 1;
    }
    // Uses up this frame's back-key press: an overlay that closes on it takes it, so that
    // the scene under the overlay does not also act on it. True when there was one.
    bool TakeBack() {
        const bool was = backDown;
        backDown = false;
        return was;
    }
    void Release() {
        pointerUp = true;
        pointerHeld = false;
        touchCount = 0;
    }
    void EndFrame() {
        pointerDown = false;
        pointerUp = false;
        backDown = false;
        wheel = 0.0f;
        focusStep = 0;
        activate = false;
        arrows = {};
        deleteDown = false;
        undoDown = false;
        redoDown = false;
    }
};

}  // namespace lt
