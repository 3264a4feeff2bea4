// The registry of the game's named pictures.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/draw.h"
#include "platform/math.h"

namespace lt {

// Named drawings of the game (a background, a spot, a star...), registered by the game at
// start-up. A picture draws itself centred on the origin in a box of the given size, in the
// drawable's local units (y down for screen widgets, y up for world shapes).
using PictureFunction = std::function<void(Canvas& canvas, Vec2 size, Color tint)>;

class Pictures {
public:
    static void Register(std::string name, PictureFunction draw);
    // False when no picture of that name is registered.
    static bool Draw(std::string_view name, Canvas& canvas, Vec2 size, Color tint);
};


}  // namespace lt
