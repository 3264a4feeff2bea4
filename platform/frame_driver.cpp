#include "platform/frame_driver.h"

#include <algorithm>
#include <chrono>

#include "platform/engine.h"
#include "platform/synth.h"

namespace lt {

float FrameDriver::StepFor(double elapsedSeconds) { return static_cast<float>(std::clamp(elapsedSeconds, 0.001, 0.1)); }

bool FrameDriver::Frame(FrontEndApp& app, double elapsedSeconds, FrameScreen& screen) {
    Engine& engine = app.CurrentEngine();
    const float dt = app.FixedSteps() ? kFixedStep : StepFor(elapsedSeconds);
    // A resized or turned screen is laid out anew before the step, so that the step's taps
    // and the frame drawn after it see the same screen.
    if (screen.OutputResized()) {
        drawer_.Invalidate();
        screen.Refit();
    }
    engine.SetScreenSize(screen.ScreenCanvas().Size());
    engine.SetSafeArea(screen.Insets());
    app.BeforeStep(engine, dt);
    const auto start = std::chrono::steady_clock::now();
    engine.Step(dt);
    // A screen at rest is left as it is: it keeps showing the last frame drawn.
    Canvas& canvas = screen.ScreenCanvas();
    const bool drawn = drawer_.Prepare(engine, canvas);
    if (drawn) {
        screen.BeginFrame();
        drawer_.Draw(canvas);
        screen.EndFrame();
    }
    MakeSoundAhead(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), engine);
    return drawn;
}

void FrameDriver::MakeSoundAhead(double secondsUsed, const Engine& engine) const {
    if (sounds_ == nullptr || drawer_.FramesDrawn() == 0) return;
    if (secondsUsed < 0.5 / std::max(1, engine.GetTime().targetFrameRate)) sounds_->MakeNext();
}

}  // namespace lt
