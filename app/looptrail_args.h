// The command line of `looptrail`, in one place: the window, one frame to a PNG file, or
// the scripted offscreen run of the whole game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cli.h"
#include "app/offscreen.h"

namespace lt {

enum class LooptrailMode { Window, Screenshot, Offscreen, Help };

// The sizes --size takes, in every mode: a frame drawn offscreen is drawn at up to four times
// its size (less above a phone's 1080 × 1920, to bound its memory), on a surface of at most
// 16384 pixels a side, so 4096 is its largest side; the window takes the same, so a size that
// works in one mode works in all of them.
inline constexpr int kMinPictureWidth = 90;
inline constexpr int kMinPictureHeight = 160;
inline constexpr int kMaxPictureSide = 4096;

struct LooptrailArgs {
    LooptrailMode mode = LooptrailMode::Window;
    // Shared by the modes that take them; the offscreen run finds them in its own options too.
    std::optional<std::string> prefsFile;
    std::optional<uint64_t> seed;
    std::vector<std::pair<std::string, std::string>> sets;  // --screenshot and --offscreen
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    std::optional<std::string> code;  // the window and --offscreen: a code opened as the main menu shows
    // --screenshot
    std::string screenshot;
    std::optional<std::string> levelFile;
    double at = -1.0;
    std::vector<cli::Tap> taps;  // points of the level, through its camera
    // --offscreen
    OffscreenOptions offscreen;
};

// Parses the arguments (without the program name); false with one line in `error`.
bool ParseLooptrailArgs(const std::vector<std::string>& args, LooptrailArgs& out, std::string& error);
const char* LooptrailUsage();

}  // namespace lt
