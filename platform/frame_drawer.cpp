#include "platform/frame_drawer.h"

#include <utility>

#include "platform/render.h"

namespace lt {

bool FrameDrawer::Prepare(const Engine& engine, Canvas& canvas) {
    next_->Reset(canvas.Size(), &canvas);
    Renderer::Draw(engine, *next_);
    // One walk over the two frames tells both whether the screen is at rest and, when it is
    // not, how much of it the layer can still serve.
    alike_ = drawn_ > 0 ? next_->CommonPrefix(*shown_) : 0;
    if (shownValid_ && next_->Size() == shown_->Size() && next_->CallCount() == shown_->CallCount() &&
        alike_ == next_->CallCount()) {
        ++rested_;
        return false;
    }
    return true;
}

void FrameDrawer::Invalidate() { shownValid_ = false; }

void FrameDrawer::Draw(Canvas& canvas) {
    CanvasLayer* layer = canvas.Layer();
    // The layer holds the leading calls of the frame last drawn; it serves while this frame
    // begins with the same calls.
    const size_t alike = alike_;
    size_t from = 0;
    if (layer != nullptr && layerCalls_ > 0 && alike >= layerCalls_ && layer->DrawLayer()) {
        from = layerCalls_;
    } else {
        layerCalls_ = 0;
    }

    // A clear alone is not worth a layer: at least one call after it.
    if (alike >= 2 && candidate_ >= 2 && alike >= candidate_) {
        ++candidateFrames_;
    } else {
        candidate_ = alike;
        candidateFrames_ = 1;
    }
    if (layer != nullptr && candidate_ >= 2 && candidate_ > layerCalls_ && candidateFrames_ >= kLayerAfterFrames) {
        if (layer->BeginLayer()) {
            next_->Replay(canvas, 0, candidate_);
            layer->EndLayer();
            if (layer->DrawLayer()) {
                from = candidate_;
                layerCalls_ = candidate_;
            } else {
                layerCalls_ = 0;
            }
        }
    }

    next_->Replay(canvas, from);
    std::swap(shown_, next_);
    shownValid_ = true;
    ++drawn_;
}

}  // namespace lt
