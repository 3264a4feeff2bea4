// The command line of `looptrail`, in one place: the window, one frame to a PNG file, or
// the scripted offscreen run of the whole game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/offscreen.h"
#include "platform/math.h"

namespace lt {

enum class LooptrailMode { Window, Screenshot, Offscreen, Help };

struct ScreenshotTap {
    double time = 0.0;
    Vec2 world;  // a point of the level, through its camera
};

struct LooptrailArgs {
    LooptrailMode mode = LooptrailMode::Window;
    std::optional<std::string> prefsFile;
    std::optional<uint64_t> seed;
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    // --screenshot
    std::string screenshot;
    std::optional<std::string> levelFile;
    double at = -1.0;
    std::vector<ScreenshotTap> taps;
    std::vector<std::pair<std::string, std::string>> sets;
    // --offscreen
    OffscreenOptions offscreen;
};

// Parses the arguments (without the program name); false with one line in `error`.
bool ParseLooptrailArgs(const std::vector<std::string>& args, LooptrailArgs& out, std::string& error);
const char* LooptrailUsage();

}  // namespace lt
