#include "round/turn_caption.h"

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/words.h"
#include "round/turn_based_place.h"
#include "round/way_clone.h"

namespace lt {

TurnCaption::Says TurnCaption::Now() const {
    if (turnRound != nullptr && turnRound->multiMode) {
        const TurnBasedPlace& r = *turnRound;
        if (r.MBlack1() || r.MBlack2() || r.MBlack3()) return Says::BlackTurn;
        if (!r.Pressedt() || r.Secondt() || r.Third()) return Says::WhiteTurn;
    } else if (turnRound != nullptr) {
        // One player: the computer places without a word; white's dot, awaited, is asked for.
        const TurnBasedPlace& r = *turnRound;
        if (!r.Pressedt() || r.Secondt() || r.Third()) return Says::YourTurn;
    } else if (singleRound != nullptr) {
        if (!singleRound->pressed) return Says::PlaceTwo;
        if (singleRound->second) return Says::PlaceOne;
    }
    return Says::Nothing;
}

std::string TurnCaption::CaptionOf(Says says, Language language) {
    switch (says) {
        case Says::BlackTurn:
            return Say(language, Word::BlackTurn);
        case Says::WhiteTurn:
            return Say(language, Word::WhiteTurn);
        case Says::PlaceTwo:
            return Say(language, Word::PlaceTwo);
        case Says::PlaceOne:
            return Say(language, Word::PlaceOne);
        case Says::YourTurn:
            return Say(language, Word::YourTurn);
        case Says::Nothing:
            break;
    }
    return "";
}

void TurnCaption::LateUpdate() {
    if (text == nullptr) return;
    const Says says = Now();
    if (says == shown_) return;
    shown_ = says;
    // The language is chosen in the level menu, never during a level: it is read only when
    // the caption changes.
    text->text = CaptionOf(says, LanguageOfState(GetEngine().Prefs().GetInt("LangState")));
    GetEngine().Announce(text->text);
}

}  // namespace lt
