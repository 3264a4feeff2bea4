/*
 * Turns one SDL event per call into changes on the engine's Input, with positions mapped to
 * logical pixels by the canvas. Between calls it remembers whether a mouse press was passed on and
 * which finger leads, so a release goes out only for a press that did. Events of a handled type
 * return true even when they are ignored.
 */
#include "platform/sdl/sdl_input.h"

#include "platform/sdl/sdl_canvas.h"

namespace lt {

bool SdlInput::Handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // Auto-repeat is swallowed, so holding the key down sets backDown only once.
            if (e.key.repeat) return true;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) input.backDown = true;
            return true;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report touches as mouse events; without this test one tap would press
            // twice.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                mouseHeld_ = true;
                input.Press(canvas_.WindowToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseHeld_) {
                mouseHeld_ = false;
                input.pointerPosition = canvas_.WindowToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                input.Release();
            }
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            input.pointerPosition = canvas_.WindowToLogical({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            return true;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            {
                // A flipped wheel reports the opposite sign: preciseY 1.5 adds -1.5. Several
                // events add up.
                const float notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                input.wheel += notches;
            }
            return true;
        case SDL_FINGERDOWN: {
            fingers_.insert(e.tfinger.fingerId);
            const Vec2 p = canvas_.NormalizedToLogical({e.tfinger.x, e.tfinger.y});
            // Later fingers only raise touchCount. If A and B are down and A lifts, B is not
            // promoted: touchCount is 1, and the next new finger leads.
            if (!primaryFinger_) {
                primaryFinger_ = e.tfinger.fingerId;
                input.Press(p);
            }
            input.touchCount = static_cast<int>(fingers_.size());
            return true;
        }
        case SDL_FINGERMOTION:
            if (primaryFinger_ && *primaryFinger_ == e.tfinger.fingerId) {
                input.pointerPosition = canvas_.NormalizedToLogical({e.tfinger.x, e.tfinger.y});
            }
            return true;
        case SDL_FINGERUP:
            fingers_.erase(e.tfinger.fingerId);
            if (primaryFinger_ && *primaryFinger_ == e.tfinger.fingerId) {
                primaryFinger_.reset();
                // The position is set first, so it is already the lift point when Release runs.
                input.pointerPosition = canvas_.NormalizedToLogical({e.tfinger.x, e.tfinger.y});
                input.Release();
            }
            input.touchCount = static_cast<int>(fingers_.size());
            return true;
        default: return false;
    }
}

}  // namespace lt
