#include "levels/hint_control.h"

#include <algorithm>
#include <cmath>

#include "levels/white_search.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "round/turn_based_place.h"
#include "round/way_clone.h"
#include "scoring/hint_store.h"

namespace lt {

namespace {

constexpr int kCompleted = 3;  // the stored value of a completed level

}  // namespace

HintControl::HintControl() {
    RegisterOperation("Hint", [this] { Ask(); });
}

HintControl::~HintControl() = default;

bool HintControl::WhiteAwaited() const {
    if (turnRound != nullptr) {
        if (turnRound->multiMode) return false;
        return !turnRound->Pressedt() || turnRound->Secondt() || turnRound->Third();
    }
    return singleRound != nullptr && (!singleRound->pressed || singleRound->second);
}

// Whether something over the board (a tutorial's panel) takes the taps meant for its spots.
bool HintControl::BoardCovered() const {
    const Camera* camera = GetEngine().MainCamera();
    if (camera == nullptr || level == nullptr || level->spots.empty()) return false;
    for (const LevelSpot& s : level->spots) {
        if (TapRouter::OverInterface(GetEngine(), camera->WorldToScreen(s.position.Xy()))) return true;
    }
    return false;
}

bool HintControl::Offered() const {
    if (level == nullptr || !WhiteAwaited() || BoardCovered()) return false;
    // White's turn has come once black's dots before it are down.
    if (turnRound != nullptr) return board_.black.size() == board_.white.size() + 1;
    return board_.black.size() == 3 && board_.white.size() < 2;
}

void HintControl::Awake() { traceRead_ = GetEngine().TraceCount(); }

void HintControl::Start() { Refresh(); }

// A round played from a code keeps its hints to itself: the level's count in the hints file
// is the player's own levels' (a friend's challenge must not spend it, nor get it back).
HintStore HintControl::OpenHints() const {
    return level != nullptr && level->recordless ? roundHints_ : HintStore::Open(GetEngine().Prefs());
}

void HintControl::KeepHints(const HintStore& store) {
    if (level != nullptr && level->recordless) roundHints_ = store;
}

// What the board shows: the dots placed, in the order of their slots, and the open spots.
void HintControl::ReadTrace() {
    const auto& trace = GetEngine().TraceEvents();
    for (size_t i = GetEngine().TraceFrom(traceRead_); i < trace.size(); ++i) {
        const TraceEvent& e = trace[i];
        if (e.kind == "place") {
            // "White 1 on S3 at (...)"; a dot "not placed on" a spot changes nothing.
            const size_t on = e.text.find(" on ");
            const size_t at = e.text.rfind(" at ");
            if (on == std::string::npos || at == std::string::npos || at < on) continue;
            const std::string spot = e.text.substr(on + 4, at - on - 4);
            const bool white = e.text.rfind("White", 0) == 0;
            (white ? board_.white : board_.black).push_back(spot);
            if (white) Clear();
        } else if (e.kind == "store" && level != nullptr && e.text == level->key + "=" + std::to_string(kCompleted)) {
            HintStore store = OpenHints();
            store.Completed(level->key);
            KeepHints(store);
            left_ = -1;
        }
    }
}

void HintControl::Refresh() {
    if (button == nullptr || level == nullptr) return;
    const HintStore store = OpenHints();
    const int left = store.Left(level->key);
    const bool offered = Offered() && !thinking_ && !shown_;
    if (left != left_ && count != nullptr) count->text = std::to_string(left);
    if (left != left_ || offered != offered_ || shownBefore_ != shown_) {
        button->Object().SetActive(offered || thinking_ || shown_);
        // Lit while its answer is up; quiet when the level's hints are spent.
        button->interactable = offered || shown_;
        button->color = left > 0 || shown_ ? palette::kSpot : palette::kButtonQuiet;
    }
    left_ = left;
    offered_ = offered;
    shownBefore_ = shown_;
}

void HintControl::LateUpdate() {
    ReadTrace();
    if (shown_ && !WhiteAwaited()) Clear();
    if (thinking_ && tableAwaited_) {
        // The table arrives, or the player moves on before it did.
        if (!Offered() || !StrongTableArriving(*level)) {
            tableAwaited_ = false;
            thinking_ = false;
            if (Offered()) Ask();
            Refresh();
        }
    } else if (thinking_) {
        if (!Offered()) {
            thinking_ = false;  // white placed, or the round moved on, before the answer
        } else if (!toWeigh_.empty()) {
            const std::string spot = toWeigh_.front();
            toWeigh_.erase(toWeigh_.begin());
            const WhiteAdvice a = search_->Weigh(board_, spot);
            if (a.value > bestValue_ + 1e-9) {
                best_ = spot;
                bestValue_ = a.value;
                bestWin_ = a.win;
            }
        }
        if (thinking_ && toWeigh_.empty()) {
            thinking_ = false;
            Show(best_, bestWin_);
        }
    }
    // Only what changed is written (the store is read again when a hint is taken or given back).
    const bool offered = Offered() && !thinking_ && !shown_;
    if (offered != offered_ || left_ < 0) Refresh();
}

void HintControl::Ask() {
    if (!Offered() || thinking_ || shown_ || level == nullptr) return;
    if (OpenHints().Left(level->key) <= 0) {
        // Spent: the control says how to get them back.
        if (answer != nullptr) {
            answer->text = Say(GetEngine().Prefs().GetInt("LangState"), Word::HintsSpent);
            answer->Object().SetActive(true);
        }
        return;
    }
    if (!tableLoaded_) {
        if (StrongTableArriving(*level)) {
            tableAwaited_ = true;
            thinking_ = true;
            Refresh();
            return;
        }
        tableLoaded_ = true;
        StrongTableLoad load = LoadStrongTable(*level);
        if (!load.table) Log::Warning("Hints: " + load.error);
        table_ = std::move(load.table);
        search_ = std::make_unique<WhiteSearch>(*level, table_ ? &*table_ : nullptr);
    }
    // The spots a finger can take now, in the level's order.
    board_.open = search_->Open(board_);
    if (table_) {
        const auto it = table_->answers.find(BoardKey(board_));
        if (it != table_->answers.end()) {
            Show(it->second.spot, it->second.win);
            return;
        }
    }
    if (!search_->LastTurn(board_)) {
        Log::Warning("Hints: no answer worked out for " + level->key + " at " + BoardKey(board_));
        return;
    }
    // The last turn: one round per open spot, one a frame.
    toWeigh_.clear();
    for (const std::string& spot : board_.open) toWeigh_.push_back(spot);
    best_.clear();
    bestValue_ = -1.0;
    bestWin_ = 0.0;
    thinking_ = true;
    Refresh();
}

void HintControl::Show(const std::string& spot, double win) {
    if (spot.empty()) return;
    HintStore store = OpenHints();
    if (!store.Use(level->key)) return;
    KeepHints(store);
    left_ = -1;
    const int percent = static_cast<int>(std::lround(win * 100.0));
    const int lang = GetEngine().Prefs().GetInt("LangState");
    if (answer != nullptr) {
        answer->text = Fill(Say(lang, Word::HintAnswer), {{"p", std::to_string(percent)}});
        answer->Object().SetActive(true);
    }
    if (mark != nullptr) {
        for (const auto& o : Object().GetScene().Objects()) {
            if (o->Name() == spot && o->ActiveInHierarchy() && (o->GetComponent<Collider2D>() != nullptr || o->GetComponent<Collider3D>() != nullptr)) {
                mark->GetTransform().SetPosition(o->GetTransform().Position());
                mark->SetActive(false);
                mark->SetActive(true);
                break;
            }
        }
    }
    shown_ = true;
    GetEngine().Trace("hint", spot + ": " + std::to_string(percent) + " % to win");
    Refresh();
}

void HintControl::Clear() {
    shown_ = false;
    if (answer != nullptr) answer->Object().SetActive(false);
    if (mark != nullptr) mark->SetActive(false);
    Refresh();
}

}  // namespace lt
