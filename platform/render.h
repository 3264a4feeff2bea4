// Things that draw. A drawable is a component; the renderer (Renderer::Draw) collects the
// live drawables of every loaded scene each frame and draws them through a Canvas:
//   - world drawables through the main camera, sorted by sorting layer, then order within
//     the layer, then creation order;
//   - screen (interface) drawables in hierarchy order (a parent before its children,
//     siblings in sibling order), each under the group alpha of the panels above it.
// Drawables on negative sorting layers are the backdrop: world backdrop, screen backdrop,
// then the world, then the interface.
// Game code never sees the window: it fills in drawables' data and the renderer draws them.
#pragma once

#include "platform/screen_fit.h"

#include "platform/component.h"
#include "platform/draw.h"
#include "platform/math.h"

namespace lt {

class Camera;
class Canvas;
class Engine;

enum class DrawSpace { World, Screen };

// What a drawable needs to place itself on the canvas.
struct DrawContext {
    const Camera* camera = nullptr;  // world space; null when the scene has none
    Vec2 screenSize;                 // logical pixels
    ScreenFit fit;                   // the screen with its insets: the design column's scale
    Affine2 worldToScreen;           // the camera's view: turn, mirror, zoom

    // The map from an object's local space to the screen: through the camera for world
    // drawables; for screen drawables from the screen centre, y up, in logical pixels.
    Affine2 ObjectToScreen(const Transform& transform, DrawSpace space) const;
};

// The camera's world-to-screen map for a screen of the given size.
Affine2 CameraAffine(const Camera& camera, Vec2 screenSize);

class Drawable : public Component {
public:
    DrawSpace space = DrawSpace::World;
    int sortingLayer = 0;
    int sortingOrder = 0;

    virtual void Draw(Canvas& canvas, const DrawContext& context) const = 0;
};

class Renderer {
public:
    // Draws one frame of everything live. Clears with the main camera's background colour.
    static void Draw(const Engine& engine, Canvas& canvas);
};

}  // namespace lt
