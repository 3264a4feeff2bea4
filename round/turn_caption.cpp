#include "round/turn_caption.h"

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "presentation/level_texts.h"
#include "round/turn_based_place.h"
#include "round/way_clone.h"

namespace lt {

void TurnCaption::LateUpdate() {
    if (text == nullptr) return;
    const LevelTexts& t = TextsFor(GetEngine().Prefs().GetInt("LangState"));
    const char* caption = "";
    if (turnRound != nullptr && turnRound->multiMode) {
        const TurnBasedPlace& r = *turnRound;
        if (r.MBlack1() || r.MBlack2() || r.MBlack3()) {
            caption = t.blackTurn;
        } else if (!r.Pressedt() || r.Secondt() || r.Third()) {
            caption = t.whiteTurn;
        }
    } else if (singleRound != nullptr) {
        if (!singleRound->pressed) {
            caption = t.placeTwo;
        } else if (singleRound->second) {
            caption = t.placeOne;
        }
    }
    text->text = caption;
}

}  // namespace lt
