#include "scoring/round_panel.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

using Winner = ScoreManager::Outcome::Winner;

// The language is chosen in the level menu, never during a level: the words are looked up
// only when what they say changes.
Language LanguageOf(const Component& c) { return LanguageOfState(c.GetEngine().Prefs().GetInt("LangState")); }

}  // namespace

void RoundPanel::OnEnable() { Refresh(); }

// The outcome is set before the panel shows; checked each frame so a panel shown by other
// means (a tutorial, a test) still reads right.
void RoundPanel::LateUpdate() { Refresh(); }

void RoundPanel::Refresh() {
    const ScoreManager* sm = ScoreManager::sm;
    if (sm == nullptr) return;
    const ScoreManager::Outcome& o = sm->RoundOutcome();
    const Shown now{static_cast<int>(o.winner), o.whiteRounds, o.rounds, o.completed, o.lost, sm->multi};
    if (now == shown_) return;
    shown_ = now;
    const Language l = LanguageOf(*this);
    const bool over = o.completed || o.lost;
    if (headline != nullptr) {
        if (completion) {
            headline->text = Say(l, Word::LevelComplete);
            headline->color = palette::kStar;
        } else {
            switch (o.winner) {
                case Winner::White:
                    headline->text = Say(l, sm->multi ? Word::WhiteWins : Word::YouWin);
                    headline->color = palette::kStar;
                    break;
                case Winner::Black:
                    headline->text = Say(l, Word::BlackWins);
                    headline->color = palette::kPanelText;
                    break;
                case Winner::Draw:
                case Winner::None:
                    headline->text = Say(l, Word::Draw);
                    headline->color = palette::kPanelMuted;
                    break;
            }
        }
    }
    if (status != nullptr) {
        if (codeRound) {
            status->text.clear();
        } else if (o.lost) {
            status->text = Say(l, Word::RunLost);
        } else if (o.completed && !completion) {
            status->text = Say(l, Word::LevelComplete);
        } else {
            status->text = Fill(Say(l, Word::RoundsWon), {{"won", std::to_string(o.whiteRounds)}, {"of", std::to_string(o.rounds)}});
        }
    }
    if (playOn != nullptr) playOn->label = Say(l, completion ? Word::PlayAgainNarrow : over || codeRound ? Word::PlayAgain : Word::NextRound);
    // Said aloud as it shows: the result, white's share and where the run stands.
    if (o.winner != Winner::None && headline != nullptr) {
        const Image* white = sm->ims.size() > 2 ? sm->ims[2] : nullptr;
        const int share = white != nullptr ? static_cast<int>(std::lround(white->fillAmount * 100.0f)) : 0;
        std::string said = Fill(Say(l, Word::ResultSaid), {{"result", headline->text}, {"share", std::to_string(share)}});
        if (status != nullptr && !status->text.empty() && status->text != headline->text) said += ". " + status->text;
        GetEngine().Announce(said);
    }
}

void ResultCaption::LateUpdate() {
    if (text == nullptr) return;
    const ScoreManager* sm = ScoreManager::sm;
    const bool draw = sm != nullptr && sm->RoundOutcome().winner == Winner::Draw;
    if (draw == shownDraw_) return;
    shownDraw_ = draw;
    text->text = draw ? Say(LanguageOf(*this), Word::DrawCaption) : std::string();
}

}  // namespace lt
