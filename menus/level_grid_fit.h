// A pack's list of levels on a screen of any shape: as its list grows across (a tablet, a
// window), the grid takes as many columns as fit, from four on a phone up to six, so that a
// whole pack shows at once where there is room; its place is kept at the top.
#pragma once

#include "platform/component.h"

namespace lt {

class GridLayout;
class ScrollView;

class LevelGridFit : public Component {
public:
    ScrollView* list = nullptr;
    GridLayout* grid = nullptr;
    int fewestColumns = 4;
    int mostColumns = 6;
    float sideMargin = 40.0f;     // design pixels kept clear at each side
    float paddingBottom = 0.0f;   // under the last row

    const char* KindName() const override { return "LevelGridFit"; }
    // The columns a list of this width holds.
    int ColumnsFor(float width) const;
    // Lays the grid out for the list's width now.
    void Fit();

protected:
    void Update() override;

private:
    float fittedWidth_ = -1.0f;
};

}  // namespace lt
