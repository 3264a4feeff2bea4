// Says whose turn it is while dots are placed: the side that places next when two people
// share the device, and the dots still to place on a single-placement level. Silent in
// between, and once the lines run.
#pragma once

#include <optional>
#include <string>

#include "platform/component.h"
#include "presentation/words.h"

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

private:
    enum class Says { Nothing, BlackTurn, WhiteTurn, PlaceTwo, PlaceOne, YourTurn };
    Says Now() const;
    static std::string CaptionOf(Says says, Language language);

    // What the text was last set to; it is written again only when that changes.
    std::optional<Says> shown_;
};

}  // namespace lt
