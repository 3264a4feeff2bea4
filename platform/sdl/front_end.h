// What the SDL front end offers the programs, without SDL in sight: the game in a window,
// and frames drawn offscreen (for screenshots and scripted runs). The programs build the
// game with its one start-up and hand the engine over; only this folder includes SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace lt {

class AddressOpener;
class Canvas;
class Engine;
class Mixer;

struct WindowOptions {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
};

// Opens the window and runs the game's frame loop until the game quits or the window is
// closed: input to the engine, a step at the game's frame rate, the drawing, the sound
// device on the mixer. Returns the exit code (1, with a line on stderr, when no window opens).
int RunWindow(Engine& engine, Mixer& mixer, const WindowOptions& options);

// A seed that differs from run to run, for the game's random draws.
uint64_t ClockSeed();

// Opens addresses with the desktop's registered applications (SDL's URL opener, which runs
// no shell); a failure is logged.
std::unique_ptr<AddressOpener> DesktopAddressOpener();

// Draws frames of the engine offscreen with SDL's software renderer, supersampled.
class OffscreenFrames {
public:
    OffscreenFrames(int width, int height);
    ~OffscreenFrames();
    OffscreenFrames(const OffscreenFrames&) = delete;
    OffscreenFrames& operator=(const OffscreenFrames&) = delete;

    bool Ok() const;
    const std::string& Error() const;
    // Empty when the fonts are there; otherwise why text is left out.
    std::string FontProblem() const;
    // Draws the engine's current frame and writes it as a PNG.
    bool Shoot(const Engine& engine, const std::string& file, std::string* error);
    // The canvas frames are drawn on, for measuring text.
    Canvas& GetCanvas();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One picture drawn with the game's canvas, at its own size (logical pixels are its pixels)
// and supersampled, then written as a PNG: for tools that draw pictures of their own.
class OffscreenPicture {
public:
    OffscreenPicture(int width, int height);
    ~OffscreenPicture();
    OffscreenPicture(const OffscreenPicture&) = delete;
    OffscreenPicture& operator=(const OffscreenPicture&) = delete;

    bool Ok() const;
    const std::string& Error() const;
    // Empty when the fonts are there; otherwise why text is left out.
    std::string FontProblem() const;
    Canvas& GetCanvas();
    bool WritePng(const std::string& file, std::string* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lt
