/*
 * Brings up SDL video through a general retry loop that knows nothing of SDL. StartVideo supplies
 * the two callbacks: one makes a single attempt and judges the driver SDL chose, the other sleeps.
 * An attempt counts as failed both when SDL reports an error and when it settles on an unrequested
 * driver that shows nothing.
 */
#include "platform/sdl/video_start.h"

#include <SDL.h>

#include <cstdlib>

namespace lt {

bool AttemptWithRetries(const std::function<bool(std::string& error)>& attempt,
                        const std::function<void(int milliseconds)>& wait, std::string& error, RetryPlan plan) {
    int waitMs = plan.firstWaitMs;
    // The `i == 0` test makes one attempt even if the plan asks for none. With the default plan
    // the waits are 25, 50, 100 and 200 ms.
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

bool StartVideo(unsigned more, std::string& error, bool* showsNothing) {
    const Uint32 flags = SDL_INIT_VIDEO | static_cast<Uint32>(more);
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool driverAsked = asked != nullptr && asked[0] != '\0';
    return AttemptWithRetries(
        [&](std::string& why) {
            // Reset on each attempt, so the flag describes the last one only.
            if (showsNothing != nullptr) *showsNothing = false;
            if (SDL_InitSubSystem(flags) != 0) {
                why = SDL_GetError();
                return false;
            }
            // A display that refused the connection leaves SDL on a driver that shows
            // nothing; unless that driver was asked for, the display is tried again.
            const char* driver = SDL_GetCurrentVideoDriver();
            const std::string name = driver != nullptr ? driver : "";
            if (!driverAsked && (name == "dummy" || name == "offscreen")) {
                // SDL counts subsystem starts, so without this the next attempt would keep the
                // same driver.
                SDL_QuitSubSystem(flags);
                if (showsNothing != nullptr) *showsNothing = true;
                why = "SDL fell back to its \"" + name + "\" video driver, which shows nothing";
                return false;
            }
            return true;
        },
        [](int ms) { SDL_Delay(static_cast<Uint32>(ms)); }, error);
}

}  // namespace lt
