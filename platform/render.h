// Things that draw. A drawable is a component; the renderer (Renderer::Draw) collects the
// live drawables of every loaded scene each frame and draws them through a Canvas:
//   - world drawables first, through the main camera, sorted by sorting layer, then order
//     within the layer, then creation order;
//   - then screen (interface) drawables, in hierarchy order (a parent before its children,
//     siblings in sibling order), each under the group alpha of the panels above it.
// Game code never sees the window: it fills in drawables' data and the renderer draws them.
#pragma once

#include "platform/component.h"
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
    float alpha = 1.0f;              // group alpha of the panels above (screen space)

    Vec2 WorldToScreen(Vec2 world) const;
    float WorldToPixels(float worldLength) const;
    // Screen drawables are laid out in logical pixels from the screen centre, y up.
    Vec2 UiToScreen(Vec2 ui) const { return {screenSize.x * 0.5f + ui.x, screenSize.y * 0.5f - ui.y}; }
};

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
