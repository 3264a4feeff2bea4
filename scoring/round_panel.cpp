#include "scoring/round_panel.h"

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "presentation/level_texts.h"
#include "presentation/palette.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

using Winner = ScoreManager::Outcome::Winner;

// The language is chosen in the level menu, never during a level: the words are looked up
// only when what they say changes.
const LevelTexts& Texts(const Component& c) { return TextsFor(c.GetEngine().Prefs().GetInt("LangState")); }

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
    const LevelTexts& t = Texts(*this);
    const bool over = o.completed || o.lost;
    if (headline != nullptr) {
        if (completion) {
            headline->text = t.levelComplete;
            headline->color = palette::kStar;
        } else {
            switch (o.winner) {
                case Winner::White:
                    headline->text = sm->multi ? t.whiteWins : t.youWin;
                    headline->color = palette::kStar;
                    break;
                case Winner::Black:
                    headline->text = t.blackWins;
                    headline->color = palette::kPanelText;
                    break;
                case Winner::Draw:
                case Winner::None:
                    headline->text = t.draw;
                    headline->color = palette::kPanelMuted;
                    break;
            }
        }
    }
    if (status != nullptr) {
        if (o.lost) {
            status->text = t.runLost;
        } else if (o.completed && !completion) {
            status->text = t.levelComplete;
        } else {
            status->text = RoundsText(t.roundsWon, o.whiteRounds, o.rounds);
        }
    }
    if (playOn != nullptr) playOn->label = over || completion ? t.playAgain : t.nextRound;
}

void ResultCaption::LateUpdate() {
    if (text == nullptr) return;
    const ScoreManager* sm = ScoreManager::sm;
    const bool draw = sm != nullptr && sm->RoundOutcome().winner == Winner::Draw;
    if (draw == shownDraw_) return;
    shownDraw_ = draw;
    text->text = draw ? Texts(*this).draw : "";
}

}  // namespace lt
