#include "platform/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/object.h"

namespace lt {

namespace {

// Past an edge, the content follows the finger less and less, never beyond a view's length.
float Stretched(float overshoot, float viewLength) {
    // A view without length has no room to stretch, and the division below needs a positive
    // length.
    if (viewLength <= 0.0f) return 0.0f;
    // k grows from 0 toward 1 with the overshoot. In a view 1000 long, pulling 1000 past the edge
    // gives k = 1 - 1/1.55, about 0.355, so the content moves about 355.
    const float k = 1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewLength + 1.0f);
    return std::copysign(k * viewLength, overshoot);
}

// A critically damped spring from current toward target over about smoothTime seconds.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    // The floor keeps the division below finite when the time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // A cheap approximation of exp(-x) that stays stable for long frames: at x = 1 it gives
    // 1/2.715, about 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float pull = (speed + omega * change) * dt;
    speed = (speed - omega * pull) * decay;
    float out = target + (change + pull) * decay;
    // True when the step reached or passed the target from either side; it then lands exactly
    // there and stops, so the spring does not swing back and forth.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        speed = 0.0f;
    }
    return out;
}

// The range of one axis; a content smaller than the view sits at `smallAt` (0 low, 1 high).
void AxisRange(float view, float content, bool smallAtHigh, float& lo, float& hi) {
    // With a view of 1000 and a content of 1600 the range is -300 to 300. With a content of 400, a
    // is 300 and b is -300, and both ends take the same one, so the content cannot move.
    const float a = view * 0.5f - content * 0.5f;
    const float b = content * 0.5f - view * 0.5f;
    if (content >= view) {
        lo = a;
        hi = b;
    } else {
        lo = hi = smallAtHigh ? a : b;
    }
}

}  // namespace

Vec2 ScrollView::ContentPosition() const {
    return content != nullptr ? content->localPosition.Xy() : Vec2{};
}

void ScrollView::SetContentPosition(Vec2 position) {
    // Without content this does nothing; otherwise z is left alone.
    if (content == nullptr) return;
    content->localPosition.x = position.x;
    content->localPosition.y = position.y;
}

ScreenRect ScrollView::ViewRect() const { return ScreenRectOf(GetTransform(), size, GetEngine().Fit()); }

Vec2 ScrollView::MinPosition() const {
    float xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    // Small content sits at the left (x low) and at the top (y high, since y is up).
    AxisRange(size.x, contentSize.x, false, xlo, xhi);
    AxisRange(size.y, contentSize.y, true, ylo, yhi);
    return {xlo, ylo};
}

Vec2 ScrollView::MaxPosition() const {
    float xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    AxisRange(size.x, contentSize.x, false, xlo, xhi);
    AxisRange(size.y, contentSize.y, true, ylo, yhi);
    return {xhi, yhi};
}

Vec2 ScrollView::Clamp(Vec2 p) const {
    // Only the axes the view scrolls along are its to keep in range.
    const Vec2 lo = MinPosition();
    // AxisRange never returns a low end above the high one for ordinary sizes, which std::clamp
    // requires.
    const Vec2 hi = MaxPosition();
    return {horizontal ? std::clamp(p.x, lo.x, hi.x) : p.x, vertical ? std::clamp(p.y, lo.y, hi.y) : p.y};
}

void ScrollView::OnBeginDrag(const PointerDrag& drag) {
    if (content == nullptr) return;
    dragging_ = true;
    // From where the finger went down: the content stays under it all the way.
    pointerStart_ = drag.pressPosition;
    contentStart_ = ContentPosition();
    // Touching a coasting content stops it at once.
    velocity = {};
}

void ScrollView::OnDrag(const PointerDrag& drag) {
    if (!dragging_ || content == nullptr) return;
    // The screen's y points down, the content's up.
    // The screen's y points down, the content's up; the content is in design pixels.
    const float k = 1.0f / GetEngine().Fit().Scale();
    const Vec2 moved{(drag.position.x - pointerStart_.x) * k, (pointerStart_.y - drag.position.y) * k};
    Vec2 p = ContentPosition();
    if (horizontal) p.x = contentStart_.x + moved.x;
    if (vertical) p.y = contentStart_.y + moved.y;
    const Vec2 inside = Clamp(p);
    if (movementType == Movement::Clamped) {
        p = inside;
    } else {
        p = {inside.x + Stretched(p.x - inside.x, size.x), inside.y + Stretched(p.y - inside.y, size.y)};
    }
    SetContentPosition(p);
}

// The velocity is kept: the next LateUpdate uses it to coast or to start the spring.
void ScrollView::OnEndDrag(const PointerDrag& /*drag*/) { dragging_ = false; }

void ScrollView::OnScroll(float notches) {
    // A NaN would pass through the clamp and stick in the position, so non-finite input is
    // dropped.
    if (!vertical || content == nullptr || !std::isfinite(notches)) return;
    Vec2 p = ContentPosition();
    p.y -= notches * scrollSensitivity;
    const Vec2 inside = Clamp(p);
    p.y = inside.y;  // the wheel stops at the edges
    SetContentPosition(p);
    // Ends a vertical flick still in progress, which would otherwise carry on from the new place.
    velocity.y = 0.0f;
}

void ScrollView::OnDisable() {
    dragging_ = false;
    // Forgets the last position, so a move made while disabled is not measured as speed later.
    hasPrevious_ = false;
    velocity = {};
}

void ScrollView::LateUpdate() {
    if (content == nullptr) return;
    const float dt = GetEngine().GetTime().deltaTime;
    // With time stopped nothing moves, and the speed below divides by dt.
    if (dt <= 0.0f) return;
    Vec2 p = ContentPosition();
    if (!dragging_) {
        const Vec2 inside = Clamp(p);
        const bool axes[2] = {horizontal, vertical};
        float* pos[2] = {&p.x, &p.y};
        float* speed[2] = {&velocity.x, &velocity.y};
        const float target[2] = {inside.x, inside.y};
        for (int a = 0; a < 2; ++a) {
            if (!axes[a]) {
                *speed[a] = 0.0f;
                continue;
            }
            // The spring is tried before inertia, so a flick that runs past an edge hands its
            // speed to the spring, which slows it and brings it back.
            if (movementType == Movement::Elastic && *pos[a] != target[a]) {
                *pos[a] = SmoothDamp(*pos[a], target[a], *speed[a], elasticity, dt);
                if (std::fabs(*speed[a]) < 1.0f) *speed[a] = 0.0f;
            } else if (inertia && *speed[a] != 0.0f) {
                *speed[a] *= std::pow(decelerationRate, dt);
                // The decay alone never reaches zero, so anything slower than one pixel a second
                // counts as stopped.
                if (std::fabs(*speed[a]) < 1.0f) *speed[a] = 0.0f;
                *pos[a] += *speed[a] * dt;
            } else {
                *speed[a] = 0.0f;
            }
        }
        if (movementType == Movement::Clamped) {
            // Catches both a flick that ran past the edge and a range that has shrunk, and stops
            // the axis that was held back.
            const Vec2 clamped = Clamp(p);
            if (clamped.x != p.x) velocity.x = 0.0f;
            if (clamped.y != p.y) velocity.y = 0.0f;
            p = clamped;
        }
        SetContentPosition(p);
    } else if (inertia && hasPrevious_) {
        // The speed of the finger, smoothed, is what a flick carries on with.
        const Vec2 now{(p.x - previous_.x) / dt, (p.y - previous_.y) / dt};
        // The share of the new reading grows with the frame time: about 0.17 at 60 frames a
        // second, and all of it from 0.1 seconds up. One jerky frame thus does not decide the
        // flick.
        const float k = std::min(1.0f, dt * 10.0f);
        velocity = {velocity.x + (now.x - velocity.x) * k, velocity.y + (now.y - velocity.y) * k};
    }
    // Stored in both branches, so the first frame of a drag already has a position to compare
    // with.
    previous_ = ContentPosition();
    hasPrevious_ = true;
}

// --- grid layout ---------------------------------------------------------------------------

void GridLayout::Layout() {
    if (Enabled()) Arrange();
}

void GridLayout::Arrange() {
    if (columns < 1) return;
    const float stepX = cellSize.x + spacing.x;
    const float stepY = cellSize.y + spacing.y;
    const float rowWidth = static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x;
    const float left = centerRows ? -rowWidth * 0.5f : -size.x * 0.5f;
    const float top = size.y * 0.5f - paddingTop;
    int n = 0;
    for (Transform* child : GetTransform().Children()) {
        if (!child->Object().ActiveSelf()) continue;
        const int col = n % columns;
        const int row = n / columns;
        child->localPosition.x = left + cellSize.x * 0.5f + static_cast<float>(col) * stepX;
        child->localPosition.y = top - cellSize.y * 0.5f - static_cast<float>(row) * stepY;
        ++n;
    }
}

float GridLayout::ContentHeight() const {
    int n = 0;
    for (const Transform* child : GetTransform().Children()) n += child->Object().ActiveSelf() ? 1 : 0;
    // Rounds up, so a partly filled row counts in full: 7 children in 3 columns give 9 / 3 = 3
    // rows.
    const int rows = columns < 1 ? 0 : (n + columns - 1) / columns;
    if (rows == 0) return paddingTop;
    return paddingTop + static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
}

}  // namespace lt
