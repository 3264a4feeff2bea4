// An orthographic camera on an object: its transform gives position and rotation about z;
// the mirror flag flips the picture left to right. Screen points are logical pixels (origin
// top-left, y down) of the engine's screen; the conversions respect rotation and mirror, so
// a tap lands on whatever is drawn under it.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics.h"

namespace lt {

class Camera : public Component {
public:
    float orthographicSize = 5.0f;  // half the view height in world units
    bool mirrored = false;
    Color background{0.0f, 0.0f, 0.0f, 1.0f};

    const char* KindName() const override { return "Camera"; }

    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;
    // World units per logical pixel.
    float WorldPerPixel() const;
    // A ray from the camera's plane through the screen point, looking down +z.
    Ray ScreenPointToRay(Vec2 screen) const;
};

}  // namespace lt
