#include "platform/web/front_end.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/frame_driver.h"
#include "platform/pointer_tracker.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_canvas.h"

namespace lt {
namespace {

constexpr Vec2 kLogicalScreen{1080.0f, 1920.0f};
constexpr int kAudioBufferFrames = 2048;

// The page: one per document, alive from RunPage until the page goes away. The browser's
// calls around the front ends' frame.
class Page : public FrameScreen {
public:
    Page(PageApp& app, Mixer& mixer, const PageOptions& options)
        : app_(app), mixer_(mixer), driver_(options), canvas_(kLogicalScreen) {}

    void Frame(double milliseconds);
    void Pointer(int kind, int id, Vec2 output, bool touch);
    void Back() { app_.CurrentEngine().GetInput().backDown = true; }
    void Key(int step, bool activate) {
        Input& input = app_.CurrentEngine().GetInput();
        input.focusStep += step;
        input.activate = input.activate || activate;
    }
    void Wheel(Vec2 output, float notches) {
        pointers_.Wheel(app_.CurrentEngine().GetInput(), notches, canvas_.OutputToLogical(output));
    }
    void Visibility(bool hidden);
    void FillAudio(float* samples, int frames) { mixer_.Mix(samples, frames, 1); }
    void TestCall(const char* request) { lt_web_test_answer(app_.TestCall(request != nullptr ? request : "").c_str()); }
    int64_t FramesDrawn() const { return driver_.FramesDrawn(); }

    Canvas& ScreenCanvas() override { return canvas_; }
    bool OutputResized() const override { return canvas_.OutputResized(); }
    void Refit() override { canvas_.Refit(); }
    SafeArea Insets() const override {
        int top = 0;
        int bottom = 0;
        lt_web_safe_area(&top, &bottom);
        const float k = canvas_.GetLetterbox().scale;  // output pixels per logical pixel
        if (!(k > 0.0f)) return {};
        return {static_cast<float>(top) / k, static_cast<float>(bottom) / k};
    }
    void BeginFrame() override { canvas_.BeginFrame(); }
    void EndFrame() override { canvas_.EndFrame(); }

private:
    const Engine* saidBy_ = nullptr;
    uint64_t said_ = 0;
    bool StepDue(double now, const Engine& engine);

    PageApp& app_;
    Mixer& mixer_;
    FrameDriver driver_;
    WebCanvas canvas_;
    PointerTracker pointers_;
    double last_ = -1.0;      // time of the last step, ms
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
    if (!app_.FixedSteps() && !StepDue(milliseconds, engine)) return;

    const bool sounding = lt_web_audio_running() != 0;
    if (sounding != mixer_.IsDeviceDriven()) mixer_.SetDeviceDriven(sounding);

    const double elapsed = last_ < 0.0 ? FrameDriver::kFixedStep : (milliseconds - last_) / 1000.0;
    last_ = milliseconds;
    driver_.Frame(app_, elapsed, *this);
    // What the game said this frame goes to the page's live region, for a screen reader.
    const Engine& now = app_.CurrentEngine();
    if (&now != saidBy_ || now.Announcements() != said_) {
        saidBy_ = &now;
        said_ = now.Announcements();
        if (said_ != 0) lt_web_say(now.Announced().c_str());
    }
}

// kind: 0 down, 1 move, 2 up, 3 cancelled.
void Page::Pointer(int kind, int id, Vec2 output, bool touch) {
    Input& input = app_.CurrentEngine().GetInput();
    const PointerTracker::Id pointer{id, touch};
    const Vec2 p = canvas_.OutputToLogical(output);
    switch (kind) {
        case 0: pointers_.Down(input, pointer, p); break;
        case 1: pointers_.Move(input, pointer, p); break;
        case 2:
        case 3: pointers_.Up(input, pointer, p); break;
        default: break;
    }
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

std::string PageAddressFragment() {
    // A level code is at most 16 KB; a fragment longer than that is no code, and is cut.
    std::vector<char> text(16 * 1024 + 8, '\0');
    lt_web_address_fragment(text.data(), static_cast<int>(text.size()));
    return std::string(text.data());
}

uint64_t PageSeed() { return static_cast<uint64_t>(lt_web_random_seed()); }

int64_t PageFramesDrawn() { return thePage ? thePage->FramesDrawn() : 0; }

int RunPage(PageApp& app, Mixer& mixer, const PageOptions& options) {
    thePage = std::make_unique<Page>(app, mixer, options);
    SetFileArrivingCheck([](const std::string& path) { return lt_web_file_arriving(path.c_str()) != 0; });
    lt_web_audio_init(kAudioSampleRate, kAudioBufferFrames);
    lt_web_start_loop();
    return 0;
}

}  // namespace lt

extern "C" {

void lt_web_frame(double milliseconds) {
    if (lt::thePage) lt::thePage->Frame(milliseconds);
}

void lt_web_pointer(int kind, int id, double x, double y, int touch) {
    if (lt::thePage) lt::thePage->Pointer(kind, id, {static_cast<float>(x), static_cast<float>(y)}, touch != 0);
}

void lt_web_back() {
    if (lt::thePage) lt::thePage->Back();
}

void lt_web_key(int step, int activate) {
    if (lt::thePage) lt::thePage->Key(step, activate != 0);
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
