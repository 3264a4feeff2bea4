// The finger of a scripted run (the headless runner, a screenshot, the page's replay): taps at
// given times on points of the level, each pressed through the main camera in the first frame
// that reaches its time and lifted in the next (a tap due in the frame of a lift waits for the
// frame after it), and a tutorial's continue control pressed a
// moment after it shows. The same taps land in the same frames in every program.
#pragma once

#include <cstddef>
#include <vector>

#include "app/cli.h"

namespace lt {

class Button;
class Engine;

class ScriptedFinger {
public:
    ScriptedFinger() = default;
    // The script's taps, in any order; taps of the same time keep their order.
    explicit ScriptedFinger(const std::vector<cli::Tap>& taps);

    // A tap decided during play (an automatic player's): after the taps of its time or earlier.
    void AddPlayTap(cli::Tap tap);
    // Whether a tap added during play is still to come.
    bool PlayTapWaiting() const { return playTapsWaiting_ > 0; }

    // The tutorial's continue control, pressed `after` seconds after each time it shows.
    void SetContinue(const Button* control, double after);

    // One frame's finger, before the step of `dt`: Lift, then Press.
    void Feed(Engine& engine, float dt);
    // Lifts the finger that went down in the last frame.
    void Lift(Engine& engine);
    // Presses a control, unless the finger is already down this frame.
    void PressControl(Engine& engine, const Button& control);
    // Unless the finger is already down this frame: the continue control if it is due, or else
    // the first tap whose time this frame reaches (taken even when no camera can place it).
    void Press(Engine& engine, float dt);

private:
    struct PendingTap {
        cli::Tap tap;
        bool duringPlay = false;
    };

    bool ContinueDue(double now);
    void Insert(PendingTap tap);

    std::vector<PendingTap> taps_;  // by time
    size_t playTapsWaiting_ = 0;
    bool down_ = false;  // pressed this frame, lifted in the next
    bool justLifted_ = false;  // lifted before this frame: no tap comes down in it
    const Button* continue_ = nullptr;
    double continueAfter_ = 0.0;
    double continueShownAt_ = -1.0;
};

}  // namespace lt
