// A contact sheet of levels: each level drawn small as the player sees it at the start of a
// round (its paths, spots and their kinds, junctions and stars), with the computer's
// candidates numbered in the order of its list, and the level's key, title and kind under
// it. For reviewing a whole set of levels at a glance.
#pragma once

#include <string>
#include <vector>

#include "levels/level_data.h"
#include "platform/math.h"

namespace lt {

class Canvas;

struct SheetGroup {
    std::string heading;              // "pack 1", say; empty for none
    std::vector<const LevelData*> levels;
};

// The picture's size for these groups, in pixels.
Vec2 ContactSheetSize(const std::vector<SheetGroup>& groups);

void DrawContactSheet(Canvas& canvas, const std::vector<SheetGroup>& groups);

}  // namespace lt
