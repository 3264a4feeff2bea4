// What a front end puts on its screen, frame by frame. Each frame the engine's scenes are
// recorded (DrawList) and compared with the frame the screen shows: a screen is at rest when
// nothing it would draw differs (no drawable, transform, animation, trail or text has
// changed), and then nothing needs drawing or presenting. The comparison is of what would be
// drawn, call by call and bit by bit, so an animation that moves anything is never taken
// for rest, and one that changes nothing visible never costs a frame.
//
// On a canvas that keeps a layer (CanvasLayer), the leading calls that have stayed the same
// for a few frames (the board, the spots, whatever lies under what moves) are drawn once
// into the layer, and each frame puts the layer back and draws only the rest.
//
// Front ends (the window, a web page, benchmarks) use it the same way:
//     engine.Step(dt);
//     if (drawer.Prepare(engine, canvas)) { drawer.Draw(canvas); present; }
// and call Invalidate when the screen has lost its picture (resized, uncovered).
#pragma once

#include <cstdint>

#include "platform/draw_list.h"

namespace lt {

class Engine;

class FrameDrawer {
public:
    // Calls that stay the same this many drawn frames in a row go into the layer.
    static constexpr int kLayerAfterFrames = 3;

    // Records what the engine's scenes show now (text measured on `canvas`). True when the
    // screen must be drawn: the frame differs from the one last drawn, or the screen lost it.
    bool Prepare(const Engine& engine, Canvas& canvas);
    // Draws the prepared frame on the canvas; from then on the screen shows it.
    void Draw(Canvas& canvas);
    // The screen no longer shows the frame last drawn: a new or resized output, a window
    // uncovered.
    void Invalidate();

    // Calls drawn from the kept layer in the last drawn frame (0 when none).
    size_t LayerCalls() const { return layerCalls_; }
    int64_t FramesDrawn() const { return drawn_; }
    int64_t FramesAtRest() const { return rested_; }

private:
    // The two lists take turns: the one prepared becomes the one shown.
    DrawList lists_[2];
    DrawList* shown_ = &lists_[0];  // on the screen
    DrawList* next_ = &lists_[1];   // prepared
    bool shownValid_ = false;
    size_t alike_ = 0;          // leading calls the prepared frame has alike with the shown one
    size_t layerCalls_ = 0;     // leading calls of shown_ the canvas's layer holds
    size_t candidate_ = 0;      // leading calls alike from frame to frame...
    int candidateFrames_ = 0;   // ...for this many drawn frames
    int64_t drawn_ = 0;
    int64_t rested_ = 0;
};

}  // namespace lt
