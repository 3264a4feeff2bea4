// The pointer system of a scene: taps to buttons, drags and the wheel to scroll views.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace lt {

class AudioSource;
class Button;
class Engine;
class Scene;
class ScrollView;
class Transform;

// The pointer system of its own scene. Taps go to buttons: a button is clicked when the
// pointer goes up over the same button it went down on. A press that moves further than
// kDragThreshold becomes a drag of the scroll view it belongs to (see scroll_view.h) and
// clicks nothing; the wheel scrolls the innermost vertical view under the pointer. Nothing
// clipped away by a scroll view can be pressed. It also tells the game whether a tap
// belongs to the interface of any scene.
class TapRouter : public Component {
public:
    const char* KindName() const override { return "TapRouter"; }
    // Played for every button a tap clicks (none: silent).
    AudioSource* clickSound = nullptr;
    // True when a live button or tap-blocking image/panel lies under the screen point.
    static bool OverInterface(const Engine& engine, Vec2 screen);
    // The button a tap at the screen point would press, or null.
    static const Button* ButtonAt(const Engine& engine, Vec2 screen);
    // The scroll views of the scene on the way to the topmost thing under the point,
    // outermost first.
    static std::vector<ScrollView*> ViewsUnder(const Engine& engine, Vec2 screen, const Scene& scene);
    // Whether a point of the screen is inside every clipping view around the transform.
    static bool InsideClips(const Transform& transform, Vec2 screen);

protected:
    void Update() override;
    void OnDisable() override;

private:
    ScrollView* DragTarget() const;
    void EndDrag(Vec2 at);

    void SetPressed(uint64_t id, bool pressed);

    uint64_t pressed_ = 0;  // the id of the button the pointer went down on
    uint64_t refused_ = 0;  // the id of the button that cannot be used the pointer went down on
    // The press that may become a drag, and the drag it became.
    bool pressPending_ = false;
    Vec2 pressAt_;
    Vec2 lastAt_;
    std::vector<uint64_t> pressViews_;  // object ids of the views under the press
    uint64_t dragView_ = 0;             // object id of the view being dragged; 0 none
};

// Gives the scene a tap router unless it has one: one router a scene, or a tap would click
// its button twice.
void EnsureTapRouter(Scene& scene);

}  // namespace lt
