// Says whose turn it is while dots are placed: the side that places next when two people
// share the device, and the dots still to place on a single-placement level. Silent in
// between, and once the lines run.
#pragma once

#include "platform/component.h"

namespace lt {

class Text;
class TurnBasedPlace;
class WayClone;

class TurnCaption : public Component {
public:
    TurnBasedPlace* turnRound = nullptr;
    WayClone* singleRound = nullptr;
    Text* text = nullptr;

    const char* KindName() const override { return "TurnCaption"; }

protected:
    void LateUpdate() override;
};

}  // namespace lt
