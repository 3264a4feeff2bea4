#include "levels/review_control.h"

#include <cmath>

#include "levels/white_search.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

int Percent(double chance) { return static_cast<int>(std::lround(chance * 100.0)); }

}  // namespace

ReviewControl::ReviewControl() {
    RegisterOperation("Review", [this] { Toggle(); });
}

ReviewControl::~ReviewControl() = default;

void ReviewControl::LateUpdate() {
    const auto& trace = GetEngine().TraceEvents();
    for (; traceSeen_ < trace.size(); ++traceSeen_) {
        const TraceEvent& e = trace[traceSeen_];
        if (e.kind == "place" && !roundOver_) {
            const size_t on = e.text.find(" on ");
            const size_t at = e.text.rfind(" at ");
            if (on == std::string::npos || at == std::string::npos || at < on) continue;
            Placement p;
            p.white = e.text.rfind("White", 0) == 0;
            p.spot = e.text.substr(on + 4, at - on - 4);
            for (const Placement& q : placements_) (q.white ? p.before.white : p.before.black).push_back(q.spot);
            placements_.push_back(p);
        } else if (e.kind == "result" && !roundOver_) {
            roundOver_ = true;
        }
    }
    // Two people on one device have no strong player to compare with.
    for (Button* b : controls) {
        if (b != nullptr) b->Object().SetActive(roundOver_ && GetEngine().Prefs().GetInt("Multi") == 0 && level != nullptr);
    }
    // The figures are worked out once the review is asked for: rounds played to think are
    // never spent on a round nobody reviews.
    if (!planned_) return;
    if (!jobs_.empty()) {
        // One round a frame: the review never holds up a frame for long.
        const auto [board, spot] = jobs_.back();
        jobs_.pop_back();
        search_->Weigh(board, spot);
        if (jobs_.empty()) Finish();
    }
}

// The rounds the figures need: on white's last turn, every spot it could have taken; on the
// turn before it, every spot of every board the computer's draws could have led to.
void ReviewControl::Plan() {
    planned_ = true;
    StrongTableLoad load = LoadStrongTable(*level);
    if (!load.table) Log::Warning("Review: " + load.error);
    table_ = std::move(load.table);
    search_ = std::make_unique<WhiteSearch>(*level, table_ ? &*table_ : nullptr);
    for (Placement& p : placements_) {
        if (!p.white) continue;
        p.before.open = search_->Open(p.before);
        if (search_->LastTurn(p.before)) {
            for (const std::string& o : p.before.open) jobs_.emplace_back(p.before, o);
            continue;
        }
        if (!table_) continue;  // no figures for it (see Finish)
        for (WhiteTurn& next : search_->NextTurns(p.before, p.spot)) {
            if (!search_->LastTurn(next)) continue;  // answered by the table
            for (const std::string& o : next.open) jobs_.emplace_back(next, o);
        }
    }
    if (jobs_.empty()) Finish();
}

void ReviewControl::Finish() {
    figures_.clear();
    for (const Placement& p : placements_) {
        if (!p.white) continue;
        if (!table_ && !search_->LastTurn(p.before)) {
            // Without the level's table this board would take a whole search: no figures.
            figures_.push_back({p.spot, "", 0.0, 0.0});
            continue;
        }
        const WhiteAdvice best = search_->Advise(p.before);
        const WhiteAdvice yours = p.spot == best.spot ? best : search_->Weigh(p.before, p.spot);
        figures_.push_back({p.spot, best.spot, yours.win, best.win});
        GetEngine().Trace("review", p.spot + ": " + std::to_string(Percent(yours.win)) + " %, best " + best.spot + ": " +
                                        std::to_string(Percent(best.win)) + " %");
    }
    ready_ = true;
    if (open_) Draw();
}

void ReviewControl::Toggle() {
    if (!roundOver_ || level == nullptr) return;
    if (!planned_) Plan();
    // Review is a control of the result panel like any other: taken before the house card's
    // moment, the card waits for another time rather than covering the review.
    if (ScoreManager::sm != nullptr) ScoreManager::sm->PassAdMoment();
    open_ = !open_;
    if (overlay != nullptr) {
        if (open_) {
            overlay->SetActive(true);
            // From the start, and so closing no more if it was on its way out.
            if (auto* in = overlay->GetComponent<AnimationPlayer>()) in->Play();
        } else {
            CloseEased(*overlay);
        }
    }
    if (open_) Draw();
}

void ReviewControl::Draw() {
    for (GameObject* t : tags_) GetEngine().Destroy(*t);
    tags_.clear();
    if (lines == nullptr) return;
    const int lang = GetEngine().Prefs().GetInt("LangState");
    if (!ready_) {
        lines->text = Say(lang, Word::ReviewThinking);
        return;
    }
    std::string text;
    int whiteDot = 0, blackDot = 0;
    size_t figure = 0;
    for (const Placement& p : placements_) {
        if (!p.white) {
            Tag(p.spot, std::to_string(++blackDot), false, false);
            continue;
        }
        const std::string n = std::to_string(++whiteDot);
        Tag(p.spot, n, true, false);
        if (figure >= figures_.size()) continue;
        const Figure& f = figures_[figure++];
        if (f.best.empty()) continue;
        if (f.best != f.yours) Tag(f.best, n, true, true);
        text += (text.empty() ? "" : "\n") + n + ". " + Fill(Say(lang, Word::ReviewLine), {{"y", std::to_string(Percent(f.yourWin))}, {"b", std::to_string(Percent(f.bestWin))}});
    }
    lines->text = text;
}

// A numbered tag beside a spot of the board: white's and black's dots in their colours, the
// strong white's choice as a ring in the spots' colour.
void ReviewControl::Tag(const std::string& spot, const std::string& label, bool white, bool best) {
    const Camera* camera = GetEngine().MainCamera();
    if (camera == nullptr || overlay == nullptr) return;
    const LevelSpot* s = nullptr;
    for (const LevelSpot& l : level->spots) {
        if (l.name == spot) s = &l;
    }
    if (s == nullptr) return;
    const Vec2 screen = camera->WorldToScreen(s->position.Xy());
    const Vec2 half = GetEngine().ScreenSize() * 0.5f;
    const Vec2 at{screen.x - half.x, half.y - screen.y};
    UiMaker maker{Object().GetScene(), Object().layer};
    GameObject& tag = maker.Ui("ReviewTag", &overlay->GetTransform(), best ? at : at + Vec2{46.0f, 46.0f});
    if (best) {
        Image& ring = maker.UiImage("ReviewBest", &tag.GetTransform(), {}, {104.0f, 104.0f}, palette::kSpot, ShapeKind::Ring);
        ring.thickness = 10.0f;
        maker.UiImage("ReviewBestBadge", &tag.GetTransform(), {46.0f, 46.0f}, {48.0f, 48.0f}, palette::kSpot, ShapeKind::Circle);
        maker.UiText("ReviewBestNumber", &tag.GetTransform(), {46.0f, 46.0f}, label, 30.0f, palette::kInk, true);
    } else {
        maker.UiImage("ReviewDotBadge", &tag.GetTransform(), {}, {48.0f, 48.0f}, white ? palette::kWhite : palette::kBlack,
                      ShapeKind::Circle);
        maker.UiText("ReviewDotNumber", &tag.GetTransform(), {}, label, 30.0f, white ? palette::kInk : palette::kWhite, true);
    }
    tags_.push_back(&tag);
}

}  // namespace lt
