// SDL's input events to the engine's Input, the same in the window and in tests that inject
// events: the left mouse button and the fingers are pointers of the front ends' one pointer
// tracker (platform/pointer_tracker.h: the first one down is the game's pointer, and a
// finger's movements are drags like the mouse's), Escape and the phone's back key are the
// back key, and the wheel scrolls where the mouse is.
#pragma once

#include <SDL.h>

#include "platform/input.h"
#include "platform/pointer_tracker.h"

namespace lt {

class SdlCanvas;

class SdlInput {
public:
    // Positions go through the canvas's letterbox to logical pixels.
    explicit SdlInput(const SdlCanvas& canvas) : canvas_(canvas) {}

    // True when the event was input and went into `input`.
    bool Handle(const SDL_Event& e, Input& input);

private:
    const SdlCanvas& canvas_;
    PointerTracker pointers_;
};

}  // namespace lt
