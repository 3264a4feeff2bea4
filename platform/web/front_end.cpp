#include "platform/web/front_end.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/frame_drawer.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/synth.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_canvas.h"

namespace lt {
namespace {

constexpr Vec2 kLogicalScreen{1080.0f, 1920.0f};
constexpr int kAudioBufferFrames = 2048;
constexpr double kFixedStep = 1.0 / 60.0;

// The page: one per document, alive from RunPage until the page goes away.
class Page {
public:
    Page(PageApp& app, Mixer& mixer, const SoundBank* sounds)
        : app_(app), mixer_(mixer), sounds_(sounds), canvas_(kLogicalScreen) {}

    void Frame(double milliseconds);
    void Pointer(int kind, int id, Vec2 output, int touchCount);
    void Back() { app_.CurrentEngine().GetInput().backDown = true; }
    void Wheel(Vec2 output, float notches);
    void Visibility(bool hidden);
    void FillAudio(float* samples, int frames) { mixer_.Mix(samples, frames, 1); }
    void TestCall(const char* request) { lt_web_test_answer(app_.TestCall(request != nullptr ? request : "").c_str()); }
    int64_t FramesDrawn() const { return drawer_.FramesDrawn(); }

private:
    bool StepDue(double now, const Engine& engine);

    void MakeSoundsAhead(std::chrono::steady_clock::time_point frameStart, const Engine& engine);

    PageApp& app_;
    Mixer& mixer_;
    const SoundBank* sounds_;
    WebCanvas canvas_;
    FrameDrawer drawer_;
    double last_ = -1.0;      // time of the last step, ms
    std::optional<int> primary_;  // the pointer that taps: the first one down
    bool quitting_ = false;
};

// 60 frames a second while a round runs, 30 otherwise: at 30 every other animation frame is
// skipped. A frame that comes a little early (the display's own jitter) still counts.
bool Page::StepDue(double now, const Engine& engine) {
    if (last_ < 0.0) return true;
    const double budget = 1000.0 / std::max(1, engine.GetTime().targetFrameRate);
    return now - last_ >= budget - 4.0;
}

void Page::Frame(double milliseconds) {
    if (quitting_) return;
    Engine& engine = app_.CurrentEngine();
    if (engine.QuitRequested()) {
        // A page cannot close itself: quitting starts the game again from the boot scene.
        quitting_ = true;
        lt_web_reload();
        return;
    }
    const bool fixed = app_.FixedSteps();
    if (!fixed && !StepDue(milliseconds, engine)) return;

    const bool sounding = lt_web_audio_running() != 0;
    if (sounding != mixer_.IsDeviceDriven()) mixer_.SetDeviceDriven(sounding);

    // A long stall (a tab in the background, a debugger) counts as one slow frame.
    const double elapsed = last_ < 0.0 ? kFixedStep : (milliseconds - last_) / 1000.0;
    last_ = milliseconds;
    const float dt = static_cast<float>(fixed ? kFixedStep : std::clamp(elapsed, 0.001, 0.1));
    app_.BeforeStep(engine, dt);
    const auto frameStart = std::chrono::steady_clock::now();
    engine.Step(dt);
    // A screen at rest is left as it is: the page keeps showing the last frame drawn.
    if (canvas_.OutputResized()) drawer_.Invalidate();
    if (drawer_.Prepare(engine, canvas_)) {
        canvas_.BeginFrame();
        drawer_.Draw(canvas_);
        canvas_.EndFrame();
    }
    MakeSoundsAhead(frameStart, engine);
}

// Sounds not made yet are made in frames with half their time to spare, so that none has to
// be made in the frame that first plays it (or when the first tap lets the page sound).
void Page::MakeSoundsAhead(std::chrono::steady_clock::time_point frameStart, const Engine& engine) {
    if (sounds_ == nullptr || drawer_.FramesDrawn() == 0) return;
    const double used = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
    if (used < 0.5 / std::max(1, engine.GetTime().targetFrameRate)) sounds_->MakeNext();
}

void Page::Pointer(int kind, int id, Vec2 output, int touchCount) {
    Input& input = app_.CurrentEngine().GetInput();
    const Vec2 p = canvas_.OutputToLogical(output);
    switch (kind) {
        case 0:
            if (!primary_) {
                primary_ = id;
                input.Press(p);
            }
            break;
        case 1:
            // The primary pointer moves the game's pointer while it is held; with no primary
            // pointer, any pointer does (a mouse hovering).
            if (!primary_ || (*primary_ == id && input.pointerHeld)) input.pointerPosition = p;
            break;
        case 2:
        case 3:
            if (primary_ && *primary_ == id) {
                primary_.reset();
                input.pointerPosition = p;
                input.Release();
            }
            break;
        default: return;
    }
    // Release sets the count to none; the other fingers still on the glass count again.
    if (primary_ || touchCount > 0) input.touchCount = std::max(touchCount, primary_ ? 1 : 0);
}

void Page::Wheel(Vec2 output, float notches) {
    Input& input = app_.CurrentEngine().GetInput();
    if (!std::isfinite(notches)) return;
    if (!primary_) input.pointerPosition = canvas_.OutputToLogical(output);
    input.wheel += notches;
}

void Page::Visibility(bool hidden) {
    // A hidden tab is the application's pause, as minimising is on the desktop.
    app_.CurrentEngine().SetPaused(hidden);
    lt_web_audio_suspend(hidden ? 1 : 0);
    // The clock picks up again where it left off: a hidden stretch is not one long frame.
    last_ = -1.0;
}

std::unique_ptr<Page> thePage;

}  // namespace

uint64_t PageSeed() { return static_cast<uint64_t>(lt_web_random_seed()); }

int64_t PageFramesDrawn() { return thePage ? thePage->FramesDrawn() : 0; }

void RunPage(PageApp& app, Mixer& mixer, const SoundBank* sounds) {
    thePage = std::make_unique<Page>(app, mixer, sounds);
    lt_web_audio_init(kAudioSampleRate, kAudioBufferFrames);
    lt_web_start_loop();
}

}  // namespace lt

extern "C" {

void lt_web_frame(double milliseconds) {
    if (lt::thePage) lt::thePage->Frame(milliseconds);
}

void lt_web_pointer(int kind, int id, double x, double y, int touchCount) {
    if (lt::thePage) lt::thePage->Pointer(kind, id, {static_cast<float>(x), static_cast<float>(y)}, touchCount);
}

void lt_web_back() {
    if (lt::thePage) lt::thePage->Back();
}

void lt_web_wheel(double x, double y, double notches) {
    if (lt::thePage) lt::thePage->Wheel({static_cast<float>(x), static_cast<float>(y)}, static_cast<float>(notches));
}

void lt_web_visibility(int hidden) {
    if (lt::thePage) lt::thePage->Visibility(hidden != 0);
}

void lt_web_audio_fill(float* samples, int frames) {
    if (lt::thePage) lt::thePage->FillAudio(samples, frames);
}

void lt_web_test_call(const char* utf8) {
    if (lt::thePage) lt::thePage->TestCall(utf8);
}
}
