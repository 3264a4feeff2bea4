// SDL's input events to the engine's Input, the same in the window and in tests that inject
// events: the left mouse button and the first finger on the screen are the primary pointer
// (a finger's movements are drags like the mouse's), Escape and the phone's back key are
// the back key, and the wheel scrolls where the mouse is.
#pragma once

#include <SDL.h>

#include <optional>
#include <set>

#include "platform/input.h"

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
    std::set<SDL_FingerID> fingers_;
    std::optional<SDL_FingerID> primaryFinger_;
    bool mouseHeld_ = false;
};

}  // namespace lt
