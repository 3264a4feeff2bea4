/*
 * Compares the list's width with the last fitted one on each update and, when it differs, works
 * out the column count, resizes the grid and puts the list back at its top.
 */
#include "menus/level_grid_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/scroll_view.h"
#include "platform/object.h"

namespace lt {

int LevelGridFit::ColumnsFor(float width) const {
    if (grid == nullptr) return fewestColumns;
    const float step = grid->cellSize.x + grid->spacing.x;
    // A row of n cells has n - 1 gaps, hence the one spacing added: width 1000, margin 40, cell
    // 200 and spacing 20 give 940 / 220, so 4 columns.
    const int fit = step > 0.0f ? static_cast<int>(std::floor((width - 2.0f * sideMargin + grid->spacing.x) / step)) : 0;
    return std::clamp(fit, fewestColumns, std::max(fewestColumns, mostColumns));
}

void LevelGridFit::Update() {
    if (list != nullptr && list->size.x != fittedWidth_) Fit();
}

void LevelGridFit::Fit() {
    if (list == nullptr || grid == nullptr || list->content == nullptr) return;
    fittedWidth_ = list->size.x;
    const int columns = ColumnsFor(fittedWidth_);
    const bool changed = columns != grid->columns || grid->size.x != fittedWidth_;
    if (!changed) return;
    grid->columns = columns;
    grid->size.x = fittedWidth_;
    grid->size.y = grid->ContentHeight() + paddingBottom;
    grid->Arrange();  // even once the menu has fixed its buttons' places
    list->contentSize = grid->size;
    list->content->localPosition.y = list->MinPosition().y;  // the top of the list shows
}

}  // namespace lt
