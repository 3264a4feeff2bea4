// Starting SDL's video on a display. A loaded X server sometimes refuses a connection for a
// moment (the connect fails with EAGAIN); the game tries again a few times, a little longer
// each time, before saying there is no display.
#pragma once

#include <functional>
#include <string>

namespace lt {

struct RetryPlan {
    int attempts = 5;        // in all, the first included
    int firstWaitMs = 25;    // before the second attempt; doubled before each one after
};

// Runs `attempt` until it succeeds or the plan's attempts are spent, calling `wait` with the
// milliseconds to wait between two attempts. False, with the last attempt's error, when none
// succeeded.
bool AttemptWithRetries(const std::function<bool(std::string& error)>& attempt,
                        const std::function<void(int milliseconds)>& wait, std::string& error, RetryPlan plan = {});

// SDL_InitSubSystem(SDL_INIT_VIDEO | `more`), tried again as above while it fails or falls
// back to a driver that shows nothing (dummy, offscreen) that SDL_VIDEODRIVER did not ask
// for. Each successful start is to be matched by SDL_QuitSubSystem of the same flags.
// `showsNothing` tells a refusal that left SDL on such a driver from video that would not start.
bool StartVideo(unsigned more, std::string& error, bool* showsNothing = nullptr);

}  // namespace lt
