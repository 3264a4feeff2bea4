// World shapes: spots, dots, heads and the background, in world units, and the material a
// side shares.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render.h"

namespace lt {

// A colour shared by several renderers: the look of a side ("the black side's material").
struct Material {
    std::string name;
    Color color;
};

enum class ShapeKind { Rect, RoundedRect, Circle, Ring, Polygon };

// A shape in the world: spots, dots, heads, the background.
class SpriteRenderer : public Drawable {
public:
    SpriteRenderer() { space = DrawSpace::World; }
    ShapeKind shape = ShapeKind::Circle;
    Vec2 size{1.0f, 1.0f};             // the sprite's bounds in world units at scale 1
    float thickness = 0.1f;            // ring width, world units
    std::vector<Vec2> points;          // polygon outline, local units
    Color color;                       // multiplied with the material's colour
    std::shared_ptr<Material> sharedMaterial;
    std::string picture;               // a named drawing of the game (empty: the plain shape)

    const char* KindName() const override { return "SpriteRenderer"; }
    Color EffectiveColor() const;
    void Draw(Canvas& canvas, const DrawContext& context) const override;
};

}  // namespace lt
