#include "levels/code_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/clipboard.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "scoring/code_host.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

constexpr float kCopiedTime = 2.0f;  // how long Copy says "Copied"
constexpr size_t kShownCode = 40;    // a longer code is shown cut
constexpr size_t kCodeLine = 24;     // a longer code is shown on two lines (with larger text too)

using Winner = ScoreManager::Outcome::Winner;

Language LanguageOf(const Component& c) { return LanguageOfState(c.GetEngine().Prefs().GetInt("LangState")); }


// The spot a placement of white's names: "White 2 on Top at (0.0, 2.3)".
std::string WhiteSpotOf(const TraceEvent& e) {
    if (e.kind != "place" || e.text.rfind("White", 0) != 0) return {};
    const size_t on = e.text.find(" on ");
    if (on == std::string::npos || e.text.find(" not placed ") != std::string::npos) return {};
    const size_t at = e.text.find(" at ", on + 4);
    return e.text.substr(on + 4, at == std::string::npos ? std::string::npos : at - on - 4);
}

// The buttons of this name under `t`, at any depth.
void ButtonsNamed(Transform& t, const std::string& name, std::vector<Button*>& found) {
    for (Transform* child : t.Children()) {
        if (child->Object().Name() == name) {
            if (Button* button = child->Object().GetComponent<Button>()) found.push_back(button);
        }
        ButtonsNamed(*child, name, found);
    }
}

}  // namespace

CodePanel::CodePanel() {
    RegisterOperation("Challenge", [this] { ShowChallenge(); });
    RegisterOperation("Copy", [this] { Copy(); });
    RegisterOperation("Share", [this] { Share(); });
    RegisterOperation("CloseCard", [this] { CloseCard(); });
    RegisterOperation("ClearCopied", [this] { ClearCopied(); });
}

void CodePanel::Start() {
    Engine& engine = GetEngine();
    const Time& time = engine.GetTime();
    // The level began when its scene was built, at the start of this first frame's step.
    levelStart_ = time.time - static_cast<double>(time.deltaTime);
    if (challenge != nullptr) challenge->Object().SetActive(false);
    if (card != nullptr) card->SetActive(false);
    for (const Versus& v : versus) v.root->SetActive(false);
    if (level == nullptr || host == nullptr) {
        if (tag != nullptr) tag->SetActive(false);
        return;
    }
    // From here on the round's randomness is its seed's, after the view's turn was drawn: the
    // same computer moves as where a code of it is opened (whose view is never turned). A code
    // round starts from its own seed each time it is played.
    seed_ = level->codeRound ? level->codeRound->seed : static_cast<uint32_t>(engine.GetRandom().Range(0, 1 << 30));
    engine.GetRandom().Seed(seed_);
    engine.RestartFixedSteps();
    seeded_ = true;
    engine.Trace("round", "seed " + std::to_string(seed_));

    const Language l = LanguageOf(*this);
    std::string tagged;
    if (level->codeRound && level->codeRound->challenge) {
        tagged = Fill(Say(l, Word::BeatShare), {{"p", WholePercent(level->codeRound->shareToBeat)}});
    } else if (level->codeRound && !level->codeRound->dailyDate.empty()) {
        dailyReplay_ = host->Records().DailyOf(level->codeRound->dailyDate) != nullptr;
        tagged = Fill(Say(l, dailyReplay_ ? Word::DailyReplayTag : Word::DailyTag), {{"date", SayDate(l, level->codeRound->dailyDate)}});
        // The daily is played from the main menu, and its panels' way back goes there (the
        // level menu may not have its level open yet): they say so.
        if (level->menuScene == "Main") {
            std::vector<Button*> back;
            for (GameObject* p : panels) {
                if (p != nullptr) ButtonsNamed(p->GetTransform(), "Levels", back);
            }
            for (Button* b : back) b->label = Say(l, Word::MainMenuButton);
        }
    }
    if (tag != nullptr) tag->SetActive(!tagged.empty());
    if (tagText != nullptr) tagText->text = tagged;
}

void CodePanel::Update() {
    // The back key closes the card before it can leave the level.
    if (card != nullptr && card->ActiveSelf() && GetEngine().GetInput().TakeBack()) CloseCard();
}

void CodePanel::LateUpdate() {
    if (!seeded_) return;
    NoteTaps();
    const ScoreManager* sm = ScoreManager::sm;
    if (!decided_ && sm != nullptr && !sm->started && sm->RoundOutcome().winner != Winner::None) {
        decided_ = true;
        multi_ = sm->multi;
        whiteShare_ = sm->ims.empty() || sm->ims[0] == nullptr ? 0.0 : sm->ims[0]->fillAmount;
        Decided();
    }
    // The control shows with a result panel, and gives way to the review's figures.
    if (challenge != nullptr) {
        bool panelUp = false;
        for (const GameObject* p : panels) panelUp = panelUp || (p != nullptr && p->ActiveInHierarchy());
        const bool reviewUp = review != nullptr && review->ActiveInHierarchy();
        const bool show = !code_.empty() && panelUp && !reviewUp;
        if (challenge->Object().ActiveSelf() != show) challenge->Object().SetActive(show);
    }
}

// White's taps of the frame before this one (the round takes its taps after this component's
// step): the spot and the frame of 1/60 s from the level's start in which the tap went down.
void CodePanel::NoteTaps() {
    const Engine& engine = GetEngine();
    const Time& time = engine.GetTime();
    if (lastFrame_ >= 0 && !decided_) {
        const std::vector<TraceEvent>& trace = engine.TraceEvents();
        size_t from = trace.size();
        while (from > 0 && trace[from - 1].frame >= lastFrame_) --from;
        for (size_t i = from; i < trace.size(); ++i) {
            if (trace[i].frame != lastFrame_) continue;
            const std::string spot = WhiteSpotOf(trace[i]);
            if (spot.empty()) continue;
            for (size_t s = 0; s < level->spots.size(); ++s) {
                if (level->spots[s].name != spot) continue;
                // Played again in frames of 1/60 s, a tap of frame f is placed as that frame ends,
                // (f + 1) / 60 s from the start: the same moment as here, so the computer's answer
                // and the lines' start come at the same times too.
                const long frame = std::lround((trace[i].time - levelStart_) * 60.0) - 1;
                taps_.push_back({static_cast<int>(s), static_cast<int>(std::max(0L, frame))});
                break;
            }
        }
    }
    lastFrame_ = time.frameCount;
}

void CodePanel::Decided() {
    // Two people on one device play no challenge: the second player's taps are not in it. Nor
    // does a level of the player's own before it may be shared.
    const bool own = !level->codeRound && !level->menuScene.empty();
    if (!multi_ && !taps_.empty() && (!own || !level->ownLevelCode.empty())) {
        Challenge c;
        c.key = level->key;
        c.contentHash = level->contentHash;
        c.seed = seed_;
        c.taps = taps_;
        // A round of a level code, or of the player's own level, carries the level code; a
        // shipped level's carries none.
        if (level->codeRound) c.levelCode = level->codeRound->levelCode;
        if (own) c.levelCode = level->ownLevelCode;
        const ChallengeCodeMade made = MakeChallengeCode(c);
        code_ = made.code;
        if (code_.empty()) Log::Warning("Challenge: " + made.error);
        else GetEngine().Trace("challenge", code_);
    }
    const Language l = LanguageOf(*this);
    if (level->codeRound && level->codeRound->challenge) {
        const double friendShare = level->codeRound->shareToBeat;
        if (tag != nullptr) tag->SetActive(false);
        // The larger share is the lit one; the same shares light neither.
        const bool beaten = whiteShare_ > friendShare + 0.0005;
        const bool held = friendShare > whiteShare_ + 0.0005;
        for (const Versus& v : versus) {
            v.root->SetActive(true);
            v.friendText->text = Fill(Say(l, Word::FriendShare), {{"p", WholePercent(friendShare)}});
            v.youText->text = Fill(Say(l, Word::YourShare), {{"p", WholePercent(whiteShare_)}});
            v.youBack->color = beaten ? palette::kStar : palette::kButtonQuiet;
            v.youText->color = beaten ? palette::kInk : palette::kPanelText;
            v.friendBack->color = held ? palette::kStar : palette::kButtonQuiet;
            v.friendText->color = held ? palette::kInk : palette::kPanelText;
        }
        char shares[64];
        std::snprintf(shares, sizeof shares, " %.6f vs %.6f", whiteShare_, friendShare);
        GetEngine().Trace("challenge", std::string(beaten ? "beaten" : "not beaten") + shares);
    }
    // The top band's tag gives way to the result rings.
    if (tag != nullptr) tag->SetActive(false);
    if (level->codeRound && !level->codeRound->dailyDate.empty()) ShowDaily();
}

// The daily's result: kept the first time the day is played, and its share text shown.
void CodePanel::ShowDaily() {
    const ScoreManager* sm = ScoreManager::sm;
    const Winner w = sm != nullptr ? sm->RoundOutcome().winner : Winner::None;
    DailyResult result;
    result.date = level->codeRound->dailyDate;
    result.outcome = w == Winner::White ? DailyOutcome::Won : w == Winner::Black ? DailyOutcome::Lost : DailyOutcome::Draw;
    result.share = whiteShare_;
    result.code = code_;
    CodeRecords& records = host->Records();
    dailyCounted_ = !dailyReplay_ && records.RecordDaily(result);
    if (dailyCounted_) host->SaveRecords();
    streak_ = records.Streak(host->Today());
    GetEngine().Trace("daily", std::string(dailyCounted_ ? "counted " : "replay ") + result.date + ", streak " + std::to_string(streak_));
    // The day's result as it counts: a replay shares the first play's.
    const DailyResult* kept = records.DailyOf(result.date);
    const DailyResult& shown = kept != nullptr ? *kept : result;
    const Language l = LanguageOf(*this);
    const std::string lang = l == Language::Turkish ? "tr" : "en";
    dailyText_ = DailyShareMessage(shown, lang);
    if (shown.code.empty()) dailyText_ = DailyShareText(shown, lang);
    // On the card the squares are drawn: the text without them, and the code under it.
    const std::string text = DailyShareText(shown, lang);
    const int whiteTenths = static_cast<int>(std::lround(std::clamp(shown.share, 0.0, 1.0) * 10.0));
    ShowCard(Fill(Say(l, Word::DailyTitle), {{"date", SayDate(l, result.date)}}),
             dailyCounted_ ? Fill(Say(l, Word::DailyCounted), {{"n", std::to_string(streak_)}}) : Say(l, Word::DailyReplay),
             text.substr(0, text.rfind(' ')), shown.code, whiteTenths, dailyText_);
}

void CodePanel::ShowChallenge() {
    if (code_.empty()) return;
    const Language l = LanguageOf(*this);
    const bool ownLevel = (level->codeRound && !level->codeRound->levelCode.empty()) || !level->ownLevelCode.empty();
    ShowCard(Say(l, Word::ChallengeTitle),
             Fill(Say(l, ownLevel ? Word::ChallengeBodyLong : Word::ChallengeBody), {{"p", WholePercent(whiteShare_)}}),
             ShownCode(code_), "", -1, code_);
}

std::string CodePanel::ShownCode(const std::string& code) {
    // A code with a level inside is too long to read whole: its start and its end stand for it.
    if (code.size() > kShownCode) return code.substr(0, 20) + "\n\u2026" + code.substr(code.size() - 8);
    if (code.size() <= kCodeLine) return code;
    // Two halves, the first the longer: the code's letters have no spaces to break at.
    const size_t half = (code.size() + 1) / 2;
    return code.substr(0, half) + "\n" + code.substr(half);
}

void CodePanel::ShowCard(const std::string& title, const std::string& body, const std::string& line, const std::string& subline,
                         int whiteTenths, const std::string& copied) {
    cardText_ = copied;
    if (cardTitle != nullptr) cardTitle->text = title;
    if (cardBody != nullptr) cardBody->text = body;
    if (cardCode != nullptr) {
        cardCode->text = line;
        // A code alone sits in the middle of its box; the daily's share text above its squares.
        cardCode->GetTransform().localPosition.y = subline.empty() ? kCodeBoxY : kCodeBoxY + 88.0f;
        cardCode->fontSize = subline.empty() ? 38.0f : 32.0f;
        // The share text keeps to one line above its squares in both languages.
        cardCode->bold = subline.empty();
    }
    if (cardSubline != nullptr) cardSubline->text = subline;
    if (squareRow != nullptr) squareRow->SetActive(whiteTenths >= 0);
    for (size_t i = 0; i < squares.size(); ++i) {
        squares[i]->color = static_cast<int>(i) < whiteTenths ? palette::kWhite : palette::kBlack;
    }
    ClearCopied();
    // Copy stands alone where there is no share sheet.
    const bool canShare = GetEngine().GetClipboard().CanShare();
    if (share != nullptr) share->Object().SetActive(canShare);
    if (copy != nullptr) copy->GetTransform().localPosition.x = canShare ? -230.0f : 0.0f;
    if (card != nullptr) card->SetActive(true);
}

void CodePanel::Copy() {
    if (cardText_.empty()) return;
    const bool done = GetEngine().GetClipboard().Write(cardText_);
    GetEngine().Trace("clipboard", done ? "copied" : "refused");
    if (copy != nullptr && done) {
        copy->label = Say(LanguageOf(*this), Word::Copied);
        CancelInvoke("ClearCopied");
        Invoke("ClearCopied", kCopiedTime);
    }
}

void CodePanel::Share() {
    if (cardText_.empty()) return;
    GetEngine().GetClipboard().Share(cardText_);
    GetEngine().Trace("clipboard", "shared");
}

void CodePanel::ClearCopied() {
    if (copy != nullptr) copy->label = Say(LanguageOf(*this), Word::Copy);
}

void CodePanel::CloseCard() {
    if (card != nullptr) card->SetActive(false);
}

}  // namespace lt
