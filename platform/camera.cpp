#include "platform/camera.h"

#include "platform/engine.h"

namespace lt {

float Camera::WorldPerPixel() const {
    // The orthographic size is half the design column's height: the world keeps its size
    // against the interface on every screen, and a taller screen shows more of it.
    const float h = kDesignScreen.y * GetEngine().Fit().Scale();
    return h > 0.0f ? 2.0f * orthographicSize / h : 0.0f;
}

Vec2 Camera::ScreenToWorld(Vec2 screen) const {
    const Vec2 size = GetEngine().ScreenSize();
    const float k = WorldPerPixel();
    Vec2 view{(screen.x - size.x * 0.5f) * k, (size.y * 0.5f - screen.y) * k};
    if (mirrored) view.x = -view.x;
    const Transform& t = GetTransform();
    return Rotate(view, t.Rotation()) + t.Position().Xy();
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
    const Vec2 size = GetEngine().ScreenSize();
    const float k = WorldPerPixel();
    const Transform& t = GetTransform();
    // Inverse order of ScreenToWorld: unrotate first, then mirror.
    Vec2 view = Rotate(world - t.Position().Xy(), -t.Rotation());
    if (mirrored) view.x = -view.x;
    // A zero scale has no inverse, so every point maps to the screen centre.
    if (k == 0.0f) return {size.x * 0.5f, size.y * 0.5f};
    return {view.x / k + size.x * 0.5f, size.y * 0.5f - view.y / k};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec2 p = ScreenToWorld(screen);
    return {{p.x, p.y, GetTransform().Position().z}, {0.0f, 0.0f, 1.0f}};
}

}  // namespace lt
