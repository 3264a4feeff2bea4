// The frame every front end runs, written once: the front end's own calls (its events, its
// clock, its canvas, presenting, its pacing) go around it. A new front end writes only those:
//
//     feed the pointer tracker and the keys into app.CurrentEngine().GetInput();
//     driver.Frame(app, secondsSinceTheLastFrame, screen);
//     wait for the next frame as the platform does.
//
// One frame: the step (of 1/60 s when the app asks for fixed steps, otherwise of the time
// that has gone by, a long stall counting as one slow frame), the drawing when the screen
// would change (FrameDrawer: a screen at rest is neither drawn nor presented), and one
// sound of the bank made ahead when half of the frame is still to spare and a frame is on
// the screen (so that no sound has to be made in the frame that first plays it).
#pragma once

#include <cstdint>

#include "platform/frame_drawer.h"
#include "platform/screen_fit.h"

namespace lt {

class Canvas;
class Engine;
class SoundBank;

// The program's side of a front end: the game it runs.
class FrontEndApp {
public:
    virtual ~FrontEndApp() = default;
    // The engine to step and draw now (a test may replace the game between frames).
    virtual Engine& CurrentEngine() = 0;
    // Each frame is one step of 1/60 s, whatever the clock says: played like the headless
    // runner.
    virtual bool FixedSteps() const { return false; }
    // Just before each step, with its length: scripted taps go into the input here.
    virtual void BeforeStep(Engine& engine, float dt) {
        (void)engine;
        (void)dt;
    }
};

// A game of one engine, stepped by the clock.
class OneEngineApp : public FrontEndApp {
public:
    explicit OneEngineApp(Engine& engine) : engine_(engine) {}
    Engine& CurrentEngine() override { return engine_; }

private:
    Engine& engine_;
};

// What every front end is given besides its app and its mixer.
struct FrontEndOptions {
    // Clips still to be made are made one at a time in frames with time to spare, once the
    // first frame is on the screen (optional).
    const SoundBank* sounds = nullptr;
};

// The screen a front end draws its frames on.
class FrameScreen {
public:
    virtual ~FrameScreen() = default;
    virtual Canvas& ScreenCanvas() = 0;
    // Whether the output's size differs from the one the last frame was drawn at.
    virtual bool OutputResized() const = 0;
    // Fits the logical screen to the output as it is now (after a resize).
    virtual void Refit() {}
    // The screen's insets (a phone's notch and home bar) in logical pixels.
    virtual SafeArea Insets() const { return {}; }
    virtual void BeginFrame() = 0;
    // Everything drawn reaches the screen (presented, where the screen needs it).
    virtual void EndFrame() = 0;
};

class FrameDriver {
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;

    explicit FrameDriver(const FrontEndOptions& options) : sounds_(options.sounds) {}

    // The step of a frame that comes `elapsedSeconds` after the last one: a long stall (a
    // dragged window, a tab in the background, a debugger) counts as one slow frame.
    static float StepFor(double elapsedSeconds);

    // Runs one frame of the app's current engine; true when it was drawn.
    bool Frame(FrontEndApp& app, double elapsedSeconds, FrameScreen& screen);

    // The screen lost its picture (resized, uncovered, restored): the next frame is drawn.
    void Invalidate() { drawer_.Invalidate(); }
    int64_t FramesDrawn() const { return drawer_.FramesDrawn(); }
    // The bank to make sounds ahead from, when the game is built after the driver.
    void SetSounds(const SoundBank* sounds) { sounds_ = sounds; }

private:
    void MakeSoundAhead(double secondsUsed, const Engine& engine) const;

    FrameDrawer drawer_;
    const SoundBank* sounds_;
};

}  // namespace lt
