// Scrolling: a view that shows part of a larger content and moves it with the finger, the
// mouse or the wheel, and a grid layout that places a list of widgets in rows.
//
// The pointer system (TapRouter) decides which view a drag belongs to: the innermost view
// under the press that scrolls along the drag's main direction (so a sideways swipe over a
// vertical list still turns the pages around it), and then calls every DragHandler on that
// view's object, in component order. A drag that has begun cancels the tap it started as.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/tap_router.h"
#include "platform/widgets.h"

namespace lt {

// A drag of the primary pointer, in logical screen pixels (origin top left, y down).
struct PointerDrag {
    Vec2 pressPosition;  // where the pointer went down
    Vec2 position;       // where it is now
    Vec2 delta;          // how far it moved since the last report
};

// Components that follow drags over their object's scroll view.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(const PointerDrag& drag) = 0;
    virtual void OnDrag(const PointerDrag& drag) = 0;
    virtual void OnEndDrag(const PointerDrag& drag) = 0;
};

// How far the pointer must move before a press becomes a drag, in logical pixels.
inline constexpr float kDragThreshold = 16.0f;

// A view onto `content`, a child of the view's object. The view is the rectangle `size`
// centred on its object; the content is the rectangle `contentSize` centred on the
// content's local position, which is what scrolling changes ("the content position", y up).
// Where the content is larger than the view it may move until its edge meets the view's
// edge; where it is smaller it sits at the view's left and top.
class ScrollView : public Component, public DragHandler {
public:
    enum class Movement {
        Elastic,  // pulled past an edge it stretches, and springs back when let go
        Clamped,  // never past an edge
    };

    Vec2 size{1080.0f, 1920.0f};
    Transform* content = nullptr;
    Vec2 contentSize;
    bool horizontal = true;
    bool vertical = true;
    Movement movementType = Movement::Elastic;
    float elasticity = 0.1f;          // seconds to spring back inside
    bool inertia = true;              // goes on moving after a flick
    float decelerationRate = 0.135f;  // the share of its speed a flick keeps after one second
    float scrollSensitivity = 120.0f; // pixels one notch of the wheel scrolls
    bool clip = true;                 // draws and takes taps only inside the view
    Vec2 velocity;                    // pixels a second, y up

    const char* KindName() const override { return "ScrollView"; }

    Vec2 ContentPosition() const;
    void SetContentPosition(Vec2 position);
    void StopMovement() { velocity = {}; }
    bool Dragging() const { return dragging_; }
    // The view's rectangle on the screen.
    ScreenRect ViewRect() const;
    // The content positions that keep the view covered.
    Vec2 MinPosition() const;
    Vec2 MaxPosition() const;
    // Whether the content can move along that axis at all.
    bool ScrollsHorizontally() const { return horizontal && MaxPosition().x > MinPosition().x; }
    bool ScrollsVertically() const { return vertical && MaxPosition().y > MinPosition().y; }

    void OnBeginDrag(const PointerDrag& drag) override;
    void OnDrag(const PointerDrag& drag) override;
    void OnEndDrag(const PointerDrag& drag) override;
    // The wheel: positive notches scroll toward the top of the content.
    void OnScroll(float notches);

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    Vec2 Clamp(Vec2 position) const;

    bool dragging_ = false;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    Vec2 previous_;
    bool hasPrevious_ = false;
};

// Places the children of its object in rows of `columns` cells, left to right and top to
// bottom from the top left corner of the rectangle `size` (centred on its object), skipping
// inactive children. While it is enabled it lays them out every frame; switched off, the
// children keep the places it gave them.
class GridLayout : public Component {
public:
    Vec2 size{1080.0f, 1920.0f};
    Vec2 cellSize{200.0f, 200.0f};
    Vec2 spacing;
    int columns = 1;
    float paddingTop = 0.0f;
    bool centerRows = true;  // the block of columns is centred across the width

    const char* KindName() const override { return "GridLayout"; }
    void Layout();    // while it is enabled
    void Arrange();   // at once, enabled or not (the columns or the size changed)
    // The height the laid-out children take, padding included.
    float ContentHeight() const;

protected:
    void Awake() override { Layout(); }
    void LateUpdate() override { Layout(); }
};

}  // namespace lt
