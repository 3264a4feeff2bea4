/*
 * Turns one SDL event at a time into changes to the caller's Input. Keys write its fields
 * directly, while mouse and finger events are converted to logical pixels by the canvas and passed
 * to the pointer tracker, which lives as long as the SdlInput. Key steps add up and flags are only
 * ever set here, so several events can gather in one Input, and clearing it is left to the caller.
 */
#include "platform/sdl/sdl_input.h"

#include "platform/sdl/sdl_canvas.h"

namespace lt {
namespace {

// The mouse is one pointer; fingers are told apart by SDL's finger ids.
constexpr PointerTracker::Id kMouse{0, false};

// The true keeps a finger whose id is 0 distinct from kMouse, which is {0, false}.
PointerTracker::Id Finger(const SDL_TouchFingerEvent& e) { return {static_cast<int64_t>(e.fingerId), true}; }

}  // namespace

// A listed event type returns true even if it changes nothing, as a right click does.
bool SdlInput::Handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            // KMOD_GUI lets Command on a Mac stand in for Ctrl.
            const bool ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
            // Held arrows and Tab walk on, held undo and redo go on stepping; a held Enter
            // presses once.
            if (key == SDLK_TAB) input.focusStep += shift ? -1 : 1;
            if (key == SDLK_RIGHT || key == SDLK_DOWN) input.focusStep += 1;
            if (key == SDLK_LEFT || key == SDLK_UP) input.focusStep -= 1;
            // Arrows also count here, with y growing upwards, unlike screen positions: Up gives
            // focusStep -1 and arrows.y +1.
            if (key == SDLK_RIGHT) input.arrows.x += 1.0f;
            if (key == SDLK_LEFT) input.arrows.x -= 1.0f;
            if (key == SDLK_UP) input.arrows.y += 1.0f;
            if (key == SDLK_DOWN) input.arrows.y -= 1.0f;
            if (ctrl && key == SDLK_z) (shift ? input.redoDown : input.undoDown) = true;
            if (ctrl && key == SDLK_y) input.redoDown = true;
            // Order matters: keys tested above act again on each repeat, those below once per
            // press.
            if (e.key.repeat) return true;
            if (key == SDLK_DELETE || key == SDLK_BACKSPACE) input.deleteDown = true;
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) input.backDown = true;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) input.activate = true;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event; without the second test one finger
            // would press as two pointers.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                pointers_.Down(input, kMouse,
                               canvas_.WindowToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                pointers_.Up(input, kMouse,
                             canvas_.WindowToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            }
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            pointers_.Move(input, kMouse,
                           canvas_.WindowToLogical({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
            return true;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            // A flipped wheel reports opposite signs, so 1.5 becomes -1.5.
            pointers_.Wheel(input, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY);
            return true;
        case SDL_FINGERDOWN:
            pointers_.Down(input, Finger(e.tfinger), canvas_.NormalizedToLogical({e.tfinger.x, e.tfinger.y}));
            return true;
        case SDL_FINGERMOTION:
            pointers_.Move(input, Finger(e.tfinger), canvas_.NormalizedToLogical({e.tfinger.x, e.tfinger.y}));
            return true;
        case SDL_FINGERUP:
            pointers_.Up(input, Finger(e.tfinger), canvas_.NormalizedToLogical({e.tfinger.x, e.tfinger.y}));
            return true;
        default: return false;
    }
}

}  // namespace lt
