#include "platform/sdl/front_end.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/frame_driver.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/video_start.h"

namespace lt {

namespace {

constexpr Vec2 kLogicalScreen{1080.0f, 1920.0f};
constexpr size_t kWindowTraceEvents = 4096;

class WindowBase;

// The game's window: SDL's events and the window's pacing around the front ends' frame.
class Window : public FrameScreen {
public:
    Window(FrontEndApp* app, Mixer& mixer, const WindowOptions& options)
        : app_(app), mixer_(mixer), options_(options), driver_(options) {}
    // With no app given, `start` builds it once the window is open.
    int Run(const std::function<WindowStart()>& start = nullptr);

    Canvas& ScreenCanvas() override;
    bool OutputResized() const override { return canvas_->OutputResized(); }
    void Refit() override { canvas_->Refit(); }
    void BeginFrame() override { canvas_->BeginFrame(); }
    void EndFrame() override;

private:
    void HandleEvent(const SDL_Event& e);
    void ToggleFullscreen();
    void HandBackFreedMemory();
    Engine& CurrentEngine() { return app_->CurrentEngine(); }

    FrontEndApp* app_;
    Mixer& mixer_;
    const WindowOptions& options_;
    FrameDriver driver_;
    WindowBase* base_ = nullptr;
    SDL_Window* window_ = nullptr;
    SdlCanvas* canvas_ = nullptr;
    std::unique_ptr<SdlInput> input_;
    // The sound device opens once the first frame is on the screen: the window shows
    // without waiting for it.
    std::unique_ptr<SdlAudioDevice> audio_;
    bool audioTried_ = false;
    bool quit_ = false;
    // The scenes loaded when the last frame ended, and whether a change of them has left
    // freed memory to hand back.
    std::vector<const Scene*> scenes_;
    bool scenesChanged_ = false;
};

// A scene left behind frees its objects, its meshes and its text, but the allocator keeps the
// pages for itself, and over an hour of menus and rounds the window's memory would creep up.
// Once the scenes have stayed the same for a frame the free pages go back to the system.
void Window::HandBackFreedMemory() {
    const Engine& engine = CurrentEngine();
    bool same = static_cast<int>(scenes_.size()) == engine.SceneCount();
    for (int i = 0; same && i < engine.SceneCount(); ++i) same = scenes_[static_cast<size_t>(i)] == &engine.SceneAt(i);
    if (same) {
#if defined(__GLIBC__)
        if (scenesChanged_) malloc_trim(0);
#endif
        scenesChanged_ = false;
        return;
    }
    scenesChanged_ = true;
    scenes_.clear();
    for (int i = 0; i < engine.SceneCount(); ++i) scenes_.push_back(&engine.SceneAt(i));
}

void Window::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
        ToggleFullscreen();
    }
    Engine& engine = CurrentEngine();
    if (input_ && input_->Handle(e, engine.GetInput())) return;
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            // Whatever the screen showed may be gone: it is drawn again.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                driver_.Invalidate();
            }
            // Minimised or hidden is the desktop's pause; a window merely behind another plays on.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                engine.SetPaused(true);
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                       e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                engine.SetPaused(false);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: engine.SetPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: engine.SetPaused(false); break;
        default: break;
    }
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Without a display SDL falls back to a driver that draws nowhere, and the game would run
// unseen until it is killed. A driver asked for by name (SDL_VIDEODRIVER) is what the caller
// wants, whatever it is.
bool NoDisplayNamed() { return !IsSet("SDL_VIDEODRIVER") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"); }

const char* HeadlessDriver() {
    if (IsSet("SDL_VIDEODRIVER")) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return nullptr;
    const std::string name = driver;
    return name == "dummy" || name == "offscreen" ? driver : nullptr;
}

// Video, the window and its renderer, and the frame pacing every window loop shares.
class WindowBase {
public:
    explicit WindowBase(const WindowOptions& options) : options_(options) {}
    ~WindowBase() { Close(); }
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // False (with a line on stderr) when no window opens. A bare window gets the renderer
    // the game would, without the game's canvas (nor its fonts).
    bool Open(bool bare = false) {
        constexpr const char* kNoDisplay =
            "looptrail: no display was found (%s); use --offscreen for a scripted run or --screenshot for one "
            "frame, or set SDL_VIDEODRIVER to choose a video driver\n";
        if (NoDisplayNamed()) {
            std::fprintf(stderr, kNoDisplay, "neither DISPLAY nor WAYLAND_DISPLAY is set");
            return false;
        }
        std::string videoError;
        bool showsNothing = false;
        if (!StartVideo(SDL_INIT_EVENTS, videoError, &showsNothing)) {
            if (showsNothing) std::fprintf(stderr, kNoDisplay, videoError.c_str());
            else std::fprintf(stderr, "looptrail: cannot open a window: %s\n", videoError.c_str());
            return false;
        }
        videoUp_ = true;
        if (const char* driver = HeadlessDriver()) {
            const std::string why = std::string("SDL fell back to its \"") + driver + "\" video driver, which shows nothing";
            std::fprintf(stderr, kNoDisplay, why.c_str());
            return false;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Looptrail", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                   options_.height, flags);
        if (window_ == nullptr) {
            std::fprintf(stderr, "looptrail: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(window_, 180, 320);
        std::string error;
        if (bare && WindowDrawingFromEnvironment() == WindowDrawing::Surface) {
            // The floor of a window drawn on its surface: SDL's software renderer on it.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            bareRenderer_.reset(SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE));
            if (!bareRenderer_) error = SDL_GetError();
        } else if (bare) {
            bareRenderer_ = CreateWindowRenderer(window_, &error);
        }
        else canvas_ = CreateWindowCanvas(window_, kLogicalScreen, &error);
        if (canvas_) canvas_->FollowOutput();
        if (!canvas_ && !bareRenderer_) {
            std::fprintf(stderr, "looptrail: cannot draw in the window: %s\n", error.c_str());
            return false;
        }
        if (options_.watcher != nullptr) {
            SDL_RendererInfo info;
            const char* renderer = SDL_GetRendererInfo(Renderer(), &info) == 0 ? info.name : "";
            const char* driver = SDL_GetCurrentVideoDriver();
            options_.watcher->Opened(driver != nullptr ? driver : "", renderer != nullptr ? renderer : "");
        }
        return true;
    }

    SDL_Renderer* Renderer() const { return canvas_ ? canvas_->Renderer() : bareRenderer_.get(); }

    void Close() {
        canvas_.reset();
        bareRenderer_.reset();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        videoUp_ = false;
    }

    void Present() {
        if (canvas_) canvas_->Present();
        else SDL_RenderPresent(Renderer());
        if (options_.watcher == nullptr) return;
        WindowWatcher::Sent sent;
        if (canvas_) {
            const SdlCanvas::Counts& counts = canvas_->GetCounts();
            sent = {counts.geometryCalls, counts.triangles, counts.textLines};
        }
        options_.watcher->Presented(sent);
    }

    // Sleeps out the rest of a frame that began at frameStart (performance counter).
    static void SleepOutFrame(Uint64 frameStart, int frameRate) {
        const double budget = 1.0 / std::max(1, frameRate);
        const double used = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                            static_cast<double>(SDL_GetPerformanceFrequency());
        if (used < budget) SDL_Delay(static_cast<Uint32>((budget - used) * 1000.0));
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
    RendererPtr bareRenderer_;

private:
    const WindowOptions& options_;
    bool videoUp_ = false;
};

Canvas& Window::ScreenCanvas() { return *canvas_; }

void Window::EndFrame() {
    canvas_->EndFrame();
    base_->Present();
    if (!audioTried_) {
        audioTried_ = true;
        audio_->Open();
    }
}

int Window::Run(const std::function<WindowStart()>& start) {
    // Touches arrive as touches only: no doubled mouse clicks from fingers, nor the reverse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    WindowBase base(options_);
    if (!base.Open()) return 1;
    if (options_.openingColor) {
        SDL_Renderer* renderer = base.Renderer();
        const Color c = *options_.openingColor;
        auto byte = [](float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); };
        SDL_SetRenderDrawColor(renderer, byte(c.r), byte(c.g), byte(c.b), 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    if (app_ == nullptr) {
        const WindowStart started = start ? start() : WindowStart{nullptr, nullptr, "nothing to run"};
        if (started.app == nullptr) {
            std::fprintf(stderr, "looptrail: %s\n", started.error.c_str());
            return 3;
        }
        app_ = started.app;
        driver_.SetSounds(started.sounds);
    }
    base_ = &base;
    window_ = base.window_;
    canvas_ = base.canvas_.get();
    input_ = std::make_unique<SdlInput>(*canvas_);
    audio_ = std::make_unique<SdlAudioDevice>(mixer_);

    WindowWatcher* watcher = options_.watcher;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quit_ && !CurrentEngine().QuitRequested()) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (watcher != nullptr && !watcher->BeforeFrame(&CurrentEngine())) break;
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        const double elapsed = static_cast<double>(frameStart - last) / static_cast<double>(frequency);
        last = frameStart;
        // Nothing reads the trace of a window: only the recent events are kept.
        CurrentEngine().LimitTrace(kWindowTraceEvents);
        driver_.Frame(*app_, elapsed, *this);
        HandBackFreedMemory();
        // 60 frames a second while a round runs, 30 otherwise; sleep out the rest of the frame.
        WindowBase::SleepOutFrame(frameStart, CurrentEngine().GetTime().targetFrameRate);
    }
    // The window goes first: closing the sound can take a while (a missing device's
    // driver winding down), and nobody needs to watch it.
    input_.reset();
    canvas_ = nullptr;
    window_ = nullptr;
    base_ = nullptr;
    base.Close();
    audio_->Close();
    audio_.reset();
    return 0;
}

}  // namespace

int RunWindow(FrontEndApp& app, Mixer& mixer, const WindowOptions& options) {
    Window window(&app, mixer, options);
    return window.Run();
}

int RunWindow(const std::function<WindowStart()>& start, Mixer& mixer, const WindowOptions& options) {
    Window window(nullptr, mixer, options);
    return window.Run(start);
}

int RunBareWindow(const WindowOptions& options, int frameRate) {
    WindowBase base(options);
    if (!base.Open(true)) return 1;
    SDL_Renderer* renderer = base.Renderer();
    bool quit = false;
    while (!quit) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (options.watcher != nullptr && !options.watcher->BeforeFrame(nullptr)) break;
        SDL_Event e;
        while (SDL_PollEvent(&e)) quit = quit || e.type == SDL_QUIT;
        SDL_SetRenderDrawColor(renderer, 24, 26, 34, 255);
        SDL_RenderClear(renderer);
        base.Present();
        WindowBase::SleepOutFrame(frameStart, frameRate);
    }
    return 0;
}

bool HasDisplay(std::string* why) {
    if (NoDisplayNamed()) {
        if (why != nullptr) *why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    std::string error;
    bool showsNothing = false;
    if (!StartVideo(0, error, &showsNothing)) {
        if (why != nullptr) *why = showsNothing ? "no display (" + error + ")" : "no video: " + error;
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (name.empty() || name == "dummy" || name == "offscreen") {
        if (why != nullptr) *why = "no display (SDL video driver \"" + name + "\")";
        return false;
    }
    return true;
}

uint64_t ClockSeed() { return static_cast<uint64_t>(SDL_GetPerformanceCounter()); }

namespace {

// Each opening starts a program of the desktop's: the same address asked again within a
// moment starts none, whoever asks.
class SdlAddressOpener : public AddressOpener {
public:
    void Open(const std::string& address) override {
        const double now = static_cast<double>(SDL_GetTicks64()) / 1000.0;
        if (!guard_.Allow(address, now)) return;
        if (SDL_OpenURL(address.c_str()) != 0) Log::Warning("Cannot open " + address + ": " + SDL_GetError());
    }

private:
    RepeatedOpenGuard guard_;
};

}  // namespace

std::unique_ptr<AddressOpener> DesktopAddressOpener() { return std::make_unique<SdlAddressOpener>(); }

namespace {

// SDL's clipboard: the desktop's own, read at once.
class SdlClipboard : public Clipboard {
public:
    bool Write(const std::string& text) override {
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        Log::Warning(std::string("Cannot copy to the clipboard: ") + SDL_GetError());
        return false;
    }
    void Read(const std::string&, std::function<void(const std::string&)> done) override {
        std::string text;
        if (SDL_HasClipboardText() == SDL_TRUE) {
            if (char* got = SDL_GetClipboardText()) {
                text = got;
                SDL_free(got);
            }
        }
        done(text);
    }
};

}  // namespace

std::unique_ptr<Clipboard> DesktopClipboard() { return std::make_unique<SdlClipboard>(); }

// --- offscreen frames ----------------------------------------------------------------------

static_assert(OffscreenFrames::kMaxSide * OffscreenFrames::kSupersample == OffscreenTarget::kMaxSide);

namespace {

// LOOPTRAIL_SHOTS_IN_WINDOW=1: shots are drawn in a window as the game's window draws its
// frames (with LOOPTRAIL_WINDOW_DRAWING as the window reads it) and read back from it, so
// that tools/shots/compare.sh can set the window's pictures beside the offscreen ones.
bool ShotsInWindow() {
    const char* v = std::getenv("LOOPTRAIL_SHOTS_IN_WINDOW");
    return v != nullptr && std::string(v) == "1";
}

}  // namespace

struct OffscreenFrames::Impl {
    Impl(int width, int height) {
        if (ShotsInWindow()) {
            OpenWindow(width, height);
            return;
        }
        target.emplace(width, height, OffscreenTarget::SupersampleFor(width, height, OffscreenFrames::kSupersample));
        if (target->Ok()) {
            canvas = std::make_unique<SdlCanvas>(target->Renderer(), kLogicalScreen);
            canvas->FollowOutput();
        } else {
            error = target->Error();
        }
    }
    ~Impl() {
        canvas.reset();
        if (window != nullptr) SDL_DestroyWindow(window);
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void OpenWindow(int width, int height) {
        videoUp = StartVideo(0, error);
        if (!videoUp) return;
        window = SDL_CreateWindow("Looptrail", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
        if (window == nullptr) {
            error = SDL_GetError();
            return;
        }
        canvas = CreateWindowCanvas(window, kLogicalScreen, &error);
        if (canvas) canvas->FollowOutput();
    }
    // The window's picture as the frame left it, before it is presented.
    bool WriteWindowPng(const std::string& file, std::string* why) {
        SDL_RenderFlush(canvas->Renderer());  // text still queued lands on the surface
        if (SDL_Surface* shown = canvas->OnWindowSurface() ? SDL_GetWindowSurface(window) : nullptr) return WritePng(shown, file, why);
        int w = 0;
        int h = 0;
        SDL_Renderer* renderer = canvas->Renderer();
        SDL_GetRendererOutputSize(renderer, &w, &h);
        SDL_Surface* read = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        bool written = false;
        if (read == nullptr) {
            if (why != nullptr) *why = SDL_GetError();
        } else if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, read->pixels, read->pitch) != 0) {
            if (why != nullptr) *why = std::string("cannot read the window's picture: ") + SDL_GetError();
        } else {
            written = WritePng(read, file, why);
        }
        if (read != nullptr) SDL_FreeSurface(read);
        return written;
    }
    std::optional<OffscreenTarget> target;  // supersampled: text is measured and drawn at four times
    std::unique_ptr<SdlCanvas> canvas;
    SDL_Window* window = nullptr;
    bool videoUp = false;
    std::string error;
};

OffscreenFrames::OffscreenFrames(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
OffscreenFrames::~OffscreenFrames() = default;

bool OffscreenFrames::Ok() const { return impl_->canvas != nullptr; }
const std::string& OffscreenFrames::Error() const { return impl_->error; }

std::string OffscreenFrames::FontProblem() const {
    if (!impl_->canvas || impl_->canvas->HasFonts()) return "";
    return impl_->canvas->FontError();
}

bool OffscreenFrames::Shoot(const Engine& engine, const std::string& file, std::string* error) {
    impl_->canvas->BeginFrame();
    Renderer::Draw(engine, *impl_->canvas);
    impl_->canvas->EndFrame();
    if (!impl_->target) return impl_->WriteWindowPng(file, error);
    return impl_->target->WritePng(file, error);
}

Canvas& OffscreenFrames::GetCanvas() { return *impl_->canvas; }

struct OffscreenPicture::Impl {
    Impl(int width, int height) : target(width, height, OffscreenTarget::SupersampleFor(width, height, kSupersample)) {
        if (!target.Ok()) return;
        canvas = std::make_unique<SdlCanvas>(target.Renderer(), Vec2{static_cast<float>(width), static_cast<float>(height)});
        canvas->BeginFrame();
    }
    static constexpr int kSupersample = 2;
    OffscreenTarget target;
    std::unique_ptr<SdlCanvas> canvas;
};

OffscreenPicture::OffscreenPicture(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
OffscreenPicture::~OffscreenPicture() = default;

bool OffscreenPicture::Ok() const { return impl_->canvas != nullptr; }
const std::string& OffscreenPicture::Error() const { return impl_->target.Error(); }

std::string OffscreenPicture::FontProblem() const {
    if (!impl_->canvas || impl_->canvas->HasFonts()) return "";
    return impl_->canvas->FontError();
}

Canvas& OffscreenPicture::GetCanvas() { return *impl_->canvas; }

bool OffscreenPicture::WritePng(const std::string& file, std::string* error) {
    // Everything drawn so far reaches the picture, and later drawing starts a new frame.
    impl_->canvas->EndFrame();
    const bool written = impl_->target.WritePng(file, error);
    impl_->canvas->BeginFrame();
    return written;
}

}  // namespace lt
