#include "levels/review_control.h"

#include <algorithm>
#include <cmath>

#include "levels/white_search.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/screen_fit.h"
#include "platform/ui.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

int Percent(double chance) { return static_cast<int>(std::lround(chance * 100.0)); }

// Sizes of the marks, in interface pixels.
constexpr float kRing = 104.0f;
constexpr float kBadge = 48.0f;
constexpr Vec2 kBeside{46.0f, 46.0f};  // a number's badge from the centre of its dot or ring
constexpr float kNumberSize = 30.0f;
// The strip of figures: its lines and the card's margin above and below them.
constexpr float kLineSize = 34.0f;
constexpr float kLineSpacing = 1.25f;
constexpr float kStripMargin = 30.0f;
constexpr float kStripLeast = 120.0f;

// A point of the board in the interface's pixels from the screen's centre, y up, where the
// camera draws it on this screen.
Vec2 InterfacePoint(const Camera& camera, const ScreenFit& fit, Vec2 world) {
    const Vec2 screen = camera.WorldToScreen(world);
    const float k = 1.0f / fit.Scale();
    return {(screen.x - fit.size.x * 0.5f) * k, (fit.size.y * 0.5f - screen.y) * k};
}

}  // namespace

ReviewControl::ReviewControl() {
    RegisterOperation("Review", [this] { Toggle(); });
}

ReviewControl::~ReviewControl() = default;

void ReviewControl::Awake() { traceRead_ = GetEngine().TraceCount(); }

void ReviewControl::LateUpdate() {
    const auto& trace = GetEngine().TraceEvents();
    for (size_t i = GetEngine().TraceFrom(traceRead_); i < trace.size(); ++i) {
        const TraceEvent& e = trace[i];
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
    // The screen may change its shape, and the camera shakes: the marks follow their spots.
    if (open_) PlaceMarks();
    // The figures are worked out once the review is asked for: rounds played to think are
    // never spent on a round nobody reviews.
    if (!planned_) return;
    if (tableAwaited_) {
        if (!StrongTableArriving(*level)) Plan();
        return;
    }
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
    // The figures say they are being worked out until the table is here.
    tableAwaited_ = StrongTableArriving(*level);
    if (tableAwaited_) return;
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
    for (GameObject* shown : {overlay, marks}) {
        if (shown == nullptr) continue;
        if (open_) {
            shown->SetActive(true);
            // From the start, and so closing no more if it was on its way out.
            if (auto* in = shown->GetComponent<AnimationPlayer>()) in->Play();
        } else {
            CloseEased(*shown);
        }
    }
    Cover(open_);
    if (open_) Draw();
}

void ReviewControl::Draw() {
    for (const Mark& m : marks_) GetEngine().Destroy(*m.tag);
    marks_.clear();
    if (lines == nullptr) return;
    const int lang = GetEngine().Prefs().GetInt("LangState");
    if (!ready_) {
        lines->text = Say(lang, Word::ReviewThinking);
        FitStrip(1);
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
    FitStrip(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    PlaceMarks();
}

// The card grows downward from its upper edge to hold its lines at the text size the player
// chose, so that no line ever runs over its edge.
void ReviewControl::FitStrip(size_t lineCount) {
    const float line = kLineSize * kLineSpacing * TextScale(GetEngine());
    const float height = std::max(kStripLeast, static_cast<float>(lineCount) * line + 2.0f * kStripMargin);
    if (back != nullptr) {
        back->size.y = height;
        back->GetTransform().localPosition.y = stripTop - height * 0.5f;
    }
    if (lines != nullptr) lines->GetTransform().localPosition.y = stripTop - height * 0.5f;
}

// The strip takes the place of what it lies over (the result rings, a code's tag) while it
// shows, and gives it back as it was.
void ReviewControl::Cover(bool covering) {
    if (covering) {
        for (GameObject* o : covered) {
            if (o == nullptr || !o->ActiveSelf()) continue;
            o->SetActive(false);
            hidden_.push_back(o);
        }
        return;
    }
    for (GameObject* o : hidden_) o->SetActive(true);
    hidden_.clear();
}

void ReviewControl::PlaceMarks() {
    const Camera* camera = GetEngine().MainCamera();
    if (camera == nullptr) return;
    const ScreenFit fit = GetEngine().Fit();
    for (const Mark& m : marks_) {
        const Vec2 at = InterfacePoint(*camera, fit, m.world);
        m.tag->GetTransform().localPosition = {at.x, at.y, 0.0f};
    }
}

// A numbered mark on a spot of the board: white's and black's dots get a badge of their
// colour beside them, the strong white's choice a ring in the spots' colour round it.
void ReviewControl::Tag(const std::string& spot, const std::string& label, bool white, bool best) {
    if (marks == nullptr || level == nullptr) return;
    const LevelSpot* s = nullptr;
    for (const LevelSpot& l : level->spots) {
        if (l.name == spot) s = &l;
    }
    if (s == nullptr) return;
    UiMaker maker{Object().GetScene(), Object().layer};
    GameObject& tag = maker.Ui(best ? "ReviewBest" + label : (white ? "ReviewWhite" : "ReviewBlack") + label,
                               &marks->GetTransform(), {});
    Transform* t = &tag.GetTransform();
    // A number's badge grows with the player's larger text, so that it still holds it.
    const float grow = TextScale(GetEngine());
    const Vec2 beside = kBeside * grow;
    const Vec2 badge{kBadge * grow, kBadge * grow};
    if (best) {
        Image& ring = maker.UiImage("ReviewBestRing", t, {}, {kRing, kRing}, palette::kSpot, ShapeKind::Ring);
        ring.thickness = 10.0f;
        maker.UiImage("ReviewBestBadge", t, beside, badge, palette::kSpot, ShapeKind::Circle);
        maker.UiText("ReviewBestNumber", t, beside, label, kNumberSize, palette::kInk, true);
    } else {
        maker.UiImage("ReviewDotBadge", t, beside, badge, white ? palette::kWhite : palette::kBlack, ShapeKind::Circle);
        maker.UiText("ReviewDotNumber", t, beside, label, kNumberSize, white ? palette::kInk : palette::kWhite, true);
    }
    marks_.push_back({spot, s->position.Xy(), white, best, &tag});
}

}  // namespace lt
