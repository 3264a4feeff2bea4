#include "platform/sdl/video_start.h"

#include <SDL.h>

namespace lt {

bool AttemptWithRetries(const std::function<bool(std::string& error)>& attempt,
                        const std::function<void(int milliseconds)>& wait, std::string& error, RetryPlan plan) {
    int waitMs = plan.firstWaitMs;
    for (int i = 0; i < plan.attempts || i == 0; ++i) {
        if (i > 0) {
            wait(waitMs);
            waitMs *= 2;
        }
        std::string why;
        if (attempt(why)) {
            error.clear();
            return true;
        }
        error = why;
    }
    return false;
}

bool StartVideo(unsigned more, std::string& error) {
    const Uint32 flags = SDL_INIT_VIDEO | static_cast<Uint32>(more);
    return AttemptWithRetries(
        [&](std::string& why) {
            if (SDL_InitSubSystem(flags) == 0) return true;
            why = SDL_GetError();
            return false;
        },
        [](int ms) { SDL_Delay(static_cast<Uint32>(ms)); }, error);
}

}  // namespace lt
