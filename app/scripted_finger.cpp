/*
 * Turns a time-ordered queue of taps into presses and releases on the engine's input, with at most
 * one finger down at a time. Each frame must lift before it presses: Lift notes whether a finger
 * was down, and Press uses that note to hold a queued tap back for one frame. A continue control
 * that is due goes first and leaves the queue untouched in that frame.
 */
#include "app/scripted_finger.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/widgets.h"

namespace lt {

ScriptedFinger::ScriptedFinger(const std::vector<cli::Tap>& taps) {
    for (const cli::Tap& t : taps) Insert({t, false});
}

void ScriptedFinger::AddPlayTap(cli::Tap tap) {
    Insert({tap, true});
    ++playTapsWaiting_;
}

void ScriptedFinger::Insert(PendingTap tap) {
    // Insertion goes behind entries of equal time: with taps at 1.0 and 2.0 waiting, another at
    // 1.0 lands between them.
    const auto at = std::upper_bound(taps_.begin(), taps_.end(), tap.tap.time,
                                     [](double time, const PendingTap& t) { return time < t.tap.time; });
    taps_.insert(at, tap);
}

void ScriptedFinger::SetContinue(const Button* control, double after) {
    continue_ = control;
    continueAfter_ = after;
    continueShownAt_ = -1.0;
}

void ScriptedFinger::Feed(Engine& engine, float dt) {
    Lift(engine);
    Press(engine, dt);
}

void ScriptedFinger::Lift(Engine& engine) {
    justLifted_ = down_;
    if (!down_) return;
    engine.GetInput().Release();
    down_ = false;
}

void ScriptedFinger::PressControl(Engine& engine, const Button& control) {
    if (down_) return;
    engine.GetInput().Press(ScreenRectOf(control.GetTransform(), control.size, engine.Fit()).center);
    down_ = true;
}

void ScriptedFinger::Press(Engine& engine, float dt) {
    if (down_) return;
    const double now = engine.GetTime().time;
    if (ContinueDue(now)) {
        PressControl(engine, *continue_);
        continueShownAt_ = -1.0;
        return;
    }
    // A finger lifted in this frame comes down again in the next at the soonest, as a real
    // one does: a tap due now waits a frame.
    if (justLifted_ || taps_.empty() || taps_.front().tap.time > now + dt + 1e-9) return;
    const PendingTap tap = taps_.front();
    taps_.erase(taps_.begin());
    if (tap.duringPlay) --playTapsWaiting_;
    if (const Camera* cam = engine.MainCamera()) {
        engine.GetInput().Press(cam->WorldToScreen(tap.tap.world));
        down_ = true;
    }
}

bool ScriptedFinger::ContinueDue(double now) {
    if (continue_ == nullptr || !continue_->IsLive()) {
        continueShownAt_ = -1.0;
        return false;
    }
    // The wait counts from the first check that finds the control live; once it is pressed or no
    // longer live, the count starts afresh.
    if (continueShownAt_ < 0.0) continueShownAt_ = now;
    return now + 1e-9 >= continueShownAt_ + continueAfter_;
}

}  // namespace lt
