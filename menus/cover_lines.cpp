#include "menus/cover_lines.h"

#include <algorithm>

#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/widgets.h"

namespace lt {

void CoverLines::OnEnable() {
    time_ = 0.0f;
    still_ = GetEngine().SwitchOn(kReduceMotionKey);
    Place();
}

void CoverLines::Update() {
    if (still_) return;
    time_ += GetEngine().GetTime().deltaTime;
    Place();
}

float CoverLines::Run() const { return lines.empty() ? 0.0f : std::max(0.0f, speed * (time_ - lines.front().delay)); }

void CoverLines::Place() {
    // From the bottom edge of the whole screen, whatever its shape, in the cover's own pixels
    // (the cover sits at the screen's centre).
    const float bottom = -GetEngine().Fit().Design().y * 0.5f;
    // With reduced motion the lines stand where they would be as the first reaches the middle.
    const float first = lines.empty() ? 0.0f : lines.front().delay;
    const float firstHead = lines.empty() || lines.front().head == nullptr ? 0.0f : lines.front().head->size.y;
    const float at = still_ && speed > 0.0f ? first + (firstHead - bottom) / speed : time_;
    for (const Line& line : lines) {
        if (line.trail == nullptr || line.head == nullptr) continue;
        const float headSize = line.head->size.y;
        // The head comes up from under the edge; the trail follows it.
        const float run = speed * (at - line.delay) - headSize;
        const float length = std::max(0.0f, run);
        line.trail->size.y = length;
        line.trail->GetTransform().localPosition.y = bottom + length * 0.5f;
        line.trail->Object().SetActive(length > 0.0f);
        line.head->GetTransform().localPosition.y = bottom + run;
    }
}

}  // namespace lt
