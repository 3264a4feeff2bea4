// What the SDL front end offers the programs, without SDL in sight: the game in a window,
// and frames drawn offscreen (for screenshots and scripted runs). The programs build the
// game with its one start-up and hand it over; only this folder includes SDL. The frame
// itself is the front ends' one (platform/frame_driver.h): the window adds only SDL's calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/math.h"

#include "platform/frame_driver.h"

namespace lt {

class AddressOpener;
class Clipboard;
class Canvas;
class Engine;
class Mixer;
class SoundBank;

// Watches and steers the window loop: benchmarks and scripted checks of the real window.
class WindowWatcher {
public:
    virtual ~WindowWatcher() = default;
    // The window and its renderer are up (SDL's names of the video driver and the renderer).
    virtual void Opened(const std::string& videoDriver, const std::string& renderer) {
        (void)videoDriver;
        (void)renderer;
    }
    // At the start of every frame, before its input and step (the engine is null in a bare
    // window); false ends the loop as closing the window does.
    virtual bool BeforeFrame(Engine* engine) {
        (void)engine;
        return true;
    }
    // What the window's canvas has sent to the renderer since it opened: SDL_RenderGeometry
    // calls for shapes, their triangles, and text lines.
    struct Sent {
        int64_t geometryCalls = 0;
        int64_t triangles = 0;
        int64_t textLines = 0;
    };
    // Right after a frame was presented.
    virtual void Presented(const Sent& sent) { (void)sent; }
};

struct WindowOptions : FrontEndOptions {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    WindowWatcher* watcher = nullptr;  // optional
    // A frame of this colour is presented as soon as the window opens, before the game is
    // built (optional): the game's first screen's colour, so the player sees the window at
    // once and no flash of another colour before the first drawn frame.
    std::optional<Color> openingColor;
};

// What RunWindow builds once its window is open: the app and the sounds to make ahead (both
// owned by the caller); a null app, with the reason, when the game cannot start.
struct WindowStart {
    FrontEndApp* app = nullptr;
    const SoundBank* sounds = nullptr;
    std::string error;
};

// Opens the window and runs the game's frame loop until the game quits or the window is
// closed: input to the engine, a step at the game's frame rate, the drawing, the sound
// device on the mixer. Returns the exit code (1, with a line on stderr, when no window opens).
int RunWindow(FrontEndApp& app, Mixer& mixer, const WindowOptions& options);
// The same, with the game built by `start` once the window is open and has shown its opening
// colour: the window shows while the save and the levels are read. Returns 3, with the
// reason on stderr, when the game cannot start.
int RunWindow(const std::function<WindowStart()>& start, Mixer& mixer, const WindowOptions& options);

// A window that only clears and presents, at `frameRate` frames a second, paced as the
// game's window is: the floor under every frame of the game, for benchmarks. Runs until the
// watcher ends it or the window is closed; returns 1 (with a line on stderr) when no window
// opens.
int RunBareWindow(const WindowOptions& options, int frameRate);

// Whether a window would show on a display: false, with the reason, when video cannot
// start or only SDL's headless video drivers (dummy, offscreen) are there.
bool HasDisplay(std::string* why);

// A seed that differs from run to run, for the game's random draws.
uint64_t ClockSeed();

// Opens addresses with the desktop's registered applications (SDL's URL opener, which runs
// no shell); a failure is logged.
std::unique_ptr<AddressOpener> DesktopAddressOpener();

// The desktop's clipboard through SDL (the window must be up).
std::unique_ptr<Clipboard> DesktopClipboard();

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

    // Frames are drawn at this many times their size, on a surface of at most 16384 pixels a
    // side: the largest frame has kMaxSide pixels a side. A frame larger than a phone's
    // 1080 × 1920 is drawn at two times or at its own size instead, so that the target holds
    // at most OffscreenTarget::kMaxTargetPixels (every size stays well under 256 MB).
    static constexpr int kSupersample = 4;
    static constexpr int kMaxSide = 16384 / kSupersample;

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
