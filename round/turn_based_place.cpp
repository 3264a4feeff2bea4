#include "round/turn_based_place.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/tap_router.h"
#include "platform/widgets.h"
#include "presentation/demo_script_draw.h"
#include "presentation/round_feedback.h"
#include "round/placement_text.h"
#include "round/player_demo.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

// The six placement slots, in round order.
constexpr int kBlack1 = 0;
constexpr int kWhite1 = 1;
constexpr int kBlack2 = 2;
constexpr int kWhite2 = 3;
constexpr int kBlack3 = 4;
constexpr int kWhite3 = 5;

constexpr float kPreviewStep = 0.333f;
constexpr float kComputerDelay = 1.0f;

PlayerDemo* HeadOf(GameObject* object) { return object != nullptr ? object->GetComponent<PlayerDemo>() : nullptr; }

// A marker is hidden, moved and shown again, so that whatever it shows starts afresh.
void ShowMarkerAt(GameObject* marker, Vec3 at) {
    if (marker == nullptr) return;
    marker->SetActive(false);
    marker->GetTransform().SetPosition(at);
    marker->SetActive(true);
}

void LowerPreview(Image* preview) {
    if (preview != nullptr) preview->fillAmount -= kPreviewStep;
}

}  // namespace

// Slot name, heads A and B in linest, dot marker in edott, side.
const TurnBasedPlace::Slot& TurnBasedPlace::SlotAt(int index) {
    static const Slot kSlots[6] = {
        {"Black 1", 2, 3, 0, true},  {"White 1", 10, 11, 2, false}, {"Black 2", 8, 9, 1, true},
        {"White 2", 6, 7, 3, false}, {"Black 3", 4, 5, 4, true},    {"White 3", 0, 1, 5, false},
    };
    return kSlots[index];
}

TurnBasedPlace::TurnBasedPlace() {
    RegisterOperation("EnemyPlace", [this] { EnemyPlace(); });
    RegisterOperation("PlaceEnem", [this] { PlaceEnem(); });
    RegisterOperation("PlaceEnem2", [this] { PlaceEnem2(); });
    RegisterOperation("WhitePlace", [this] { WhitePlace(); });
    RegisterOperation("Started", [this] { StartSequence(Started()); });
}

void TurnBasedPlace::Start() {
    Engine& engine = GetEngine();
    floorMaskt = engine.NameToLayer("Floor");
    floorMask2t = engine.NameToLayer("Floor2");
    multiMode = !onePlayer && engine.Prefs().GetInt("Multi") != 0;
    r = turns;
    StartSequence(DotLvlPlace());
}

// --- the spot reveal and the round start ------------------------------------------------

Sequence TurnBasedPlace::DotLvlPlace() {
    while (plt < static_cast<int>(StarPosit.size())) {
        if (GameObject* spot = StarPosit[plt]) {
            if (auto* box = spot->GetComponent<Collider2D>()) box->SetEnabled(false);
            spot->SetActive(true);
            GetEngine().Trace("reveal", spot->Name());
        }
        plt += 1;
        co_await Wait(spd);
    }
    co_await Wait(spde);
    if (multiMode) {
        mBlack1 = true;
    } else {
        EnemyPlace();
    }
    for (GameObject* spot : StarPosit) {
        if (spot == nullptr) continue;
        if (auto* box = spot->GetComponent<Collider2D>()) box->SetEnabled(true);
    }
}

Sequence TurnBasedPlace::Started() {
    co_await Wait(0.4f);
    plt = 0;
    if (ScoreManager::sm != nullptr) {
        ScoreManager::sm->StartCheck(r);
    } else {
        Log::Error("TurnBasedPlace: no score manager to start the round");
    }
    for (; plt < static_cast<int>(StarPosit.size()); ++plt) {
        GameObject* spot = StarPosit[plt];
        if (spot == nullptr) continue;
        if (auto* box = spot->GetComponent<Collider2D>()) box->size = {1.0f, 1.0f};
    }
    co_await Wait(0.6f);
    // Every head starts, whether or not its slot was played in this round.
    for (; strd < static_cast<int>(linest.size()); ++strd) {
        if (linest[strd] != nullptr) linest[strd]->SetActive(true);
    }
    if (multiMode && ScoreManager::sm != nullptr) ScoreManager::sm->multi = true;
}

// --- the turn countdown -----------------------------------------------------------------

void TurnBasedPlace::WhitePlace() { Countdown(); }

void TurnBasedPlace::Countdown() {
    const int t = turns;
    turns = t - 1;
    if (t == 1) {
        third = true;
    } else if (t == 2) {
        secondt = true;
    } else if (t == 3) {
        pressedt = false;
    }
}

// --- taps -------------------------------------------------------------------------------

void TurnBasedPlace::LateUpdate() { HandleTap(); }

void TurnBasedPlace::HandleTap() {
    const Input& input = GetEngine().GetInput();
    const bool press = input.pointerDown;
    const bool singleTouch = input.touchCount == 1;

    // The first row that matches is the one handled, whatever its tap comes to.
    if (press && !pressedt) {
        if (TapSlot(SlotAt(kWhite1))) {
            pressedt = true;
            if (multiMode) {
                mBlack2 = true;
            } else {
                Invoke("PlaceEnem", kComputerDelay);
            }
        }
    } else if (press && mBlack1) {
        if (TapSlot(SlotAt(kBlack1))) {
            mBlack1 = false;
            Countdown();
        }
    } else if (singleTouch && mBlack2) {
        // Black 2 takes any frame with one finger down, so a finger slid onto a spot places it.
        if (TapSlot(SlotAt(kBlack2))) {
            mBlack2 = false;
            Countdown();
        }
    } else if (press && mBlack3) {
        if (TapSlot(SlotAt(kBlack3))) {
            mBlack3 = false;
            Countdown();
        }
    } else if (press && secondt) {
        if (TapSlot(SlotAt(kWhite2))) {
            secondt = false;
            if (multiMode) {
                mBlack3 = true;
            } else {
                Invoke("PlaceEnem2", kComputerDelay);
            }
        }
    } else if (press && third) {
        if (TapSlot(SlotAt(kWhite3))) {
            third = false;
            StartSequence(Started());
        }
    } else if (press) {
        // Nothing awaited: the player is hurrying the reveal.
        spd = 0.0f;
        spde = 0.25f;
    }
}

// Finds the spot under the pointer and places the slot's dot there. The caller makes the
// row's flag change when this returns true; the flag change is the only step that comes
// before the heads are moved, and nothing in between reads the flags.
bool TurnBasedPlace::TapSlot(const Slot& slot) {
    Engine& engine = GetEngine();
    const Vec2 screen = engine.GetInput().pointerPosition;
    // A tap on a button of the interface is the interface's, not a dot.
    if (TapRouter::OverInterface(engine, screen)) return false;
    const Camera* camera = engine.MainCamera();
    if (camera == nullptr) {
        Log::Error("TurnBasedPlace: no main camera to place a dot with");
        return false;
    }
    const Vec2 p = camera->ScreenToWorld(screen);
    // Both floors are asked before either answer is looked at; the first floor wins.
    Collider2D* first = engine.OverlapPoint(p, LayerBit(floorMaskt));
    Collider2D* second = engine.OverlapPoint(p, LayerBit(floorMask2t));
    Collider2D* hit = first != nullptr ? first : second;
    if (hit == nullptr) {
        // Beside every spot, or on one already taken: a small answer, once per press (the
        // Black 2 row also looks at frames where a finger is only held down).
        if (engine.GetInput().pointerDown) {
            if (feedback != nullptr) feedback->Miss({p.x, p.y, 0.0f});
            Buzz(engine, TapAnswer::Refused);
        }
        return false;
    }
    GameObject& spot = hit->Object();
    if (spot.tag == "NonPlable") {
        engine.Trace("shake", spot.Name());
        Shake();
        if (engine.GetInput().pointerDown) Buzz(engine, TapAnswer::Refused);
        return false;
    }
    if (!ValidSlot(slot)) return false;
    ConfigureTapped(slot, spot, first != nullptr ? Floor::First : Floor::Second);
    const Vec3 at = spot.GetTransform().Position();
    PlaceDot(slot, spot, {at.x, at.y, 0.0f});
    Buzz(engine, TapAnswer::Placed);
    return true;
}

void TurnBasedPlace::ConfigureTapped(const Slot& slot, const GameObject& spot, Floor floor) {
    const std::string& tag = spot.tag;
    if (floor == Floor::First) {
        if (tag == "trfloor") {
            ApplyPath(slot, pathft[1]);
        } else if (tag == "secfloor") {
            ApplyPath(slot, pathft[2]);
        }
        return;
    }
    if (tag == "trfloor") {
        ApplyPath(slot, pathft[1]);
        ApplySecondFloor(slot, slot.black);
    } else if (tag == "secfloor") {
        ApplyPath(slot, pathft[0]);
        ApplySecondFloor(slot, slot.black);
    } else if (!slot.black) {
        // Any other second-floor spot: white still runs on the second floor, black keeps its heads.
        ApplySecondFloor(slot, false);
    }
}

// The five steps every tapped placement shares, in the order the game shows them.
void TurnBasedPlace::PlaceDot(const Slot& slot, GameObject& spot, Vec3 at) {
    linest[slot.headA]->GetTransform().SetPosition(at);
    linest[slot.headB]->GetTransform().SetPosition(at);
    LowerPreview(dPrevs.size() >= 2 ? dPrevs[slot.black ? 1 : 0] : nullptr);
    ShowMarkerAt(edott[slot.marker], at);
    spot.SetActive(false);
    ShowMarkerAt(edott[slot.black ? 6 : 7], at);
    GetEngine().Trace("place", std::string(slot.name) + " on " + spot.Name() + " at " + FormatPosition(at));
}

// --- the computer's placements ----------------------------------------------------------

void TurnBasedPlace::EnemyPlace() {
    const int n = static_cast<int>(EDotPosit.size());
    if (n == 0) {
        Log::Error("TurnBasedPlace: no candidate spot left for Black 1");
        Countdown();
        return;
    }
    // blRand never exceeds the list in a checked level; the cap only keeps a bad one in range.
    ept = GetEngine().GetRandom().Range(0, std::min(blRand, n));
    PlaceDrawn(SlotAt(kBlack1), ept, true);
}

void TurnBasedPlace::PlaceEnem() {
    for (;;) {
        RemoveAt(MarkerPosition(2));
        const int n = static_cast<int>(EDotPosit.size());
        if (n == 0) {
            Log::Error("TurnBasedPlace: no candidate spot left for Black 2");
            Countdown();
            return;
        }
        ept = Draw(n);
        if (n < 4) break;
        if (EDotPosit[ept] == nullptr ||
            Distance(EDotPosit[ept]->GetTransform().Position(), MarkerPosition(0)) > kBlackSpacing) {
            break;
        }
        RemoveCandidate(ept);
    }
    PlaceDrawn(SlotAt(kBlack2), ept, true);
}

void TurnBasedPlace::PlaceEnem2() {
    for (;;) {
        RemoveAt(MarkerPosition(3));
        const int n = static_cast<int>(EDotPosit.size());
        if (n == 0) {
            Log::Error("TurnBasedPlace: no candidate spot left for Black 3");
            Countdown();
            return;
        }
        ept = Draw(n);
        if (n < 2 || EDotPosit[ept] == nullptr) break;
        const Vec3 candidate = EDotPosit[ept]->GetTransform().Position();
        // Too close to Black 2 or to Black 1: the spot is dropped for good.
        if (Distance(candidate, MarkerPosition(1)) > kBlackSpacing &&
            Distance(candidate, MarkerPosition(0)) > kBlackSpacing) {
            break;
        }
        RemoveCandidate(ept);
    }
    PlaceDrawn(SlotAt(kBlack3), ept, false);
}

Vec3 TurnBasedPlace::MarkerPosition(int index) const {
    if (index >= static_cast<int>(edott.size()) || edott[index] == nullptr) return {};
    return edott[index]->GetTransform().Position();
}

int TurnBasedPlace::Draw(int count) { return GetEngine().GetRandom().Range(0, std::min(count, blRand)); }

// Drops white's latest spot from the candidates: the one at the marker's position.
void TurnBasedPlace::RemoveAt(Vec3 position) {
    for (size_t i = 0; i < EDotPosit.size(); ++i) {
        if (EDotPosit[i] != nullptr && SqrLength(EDotPosit[i]->GetTransform().Position() - position) < 1e-10f) {
            EDotPosit.erase(EDotPosit.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void TurnBasedPlace::RemoveCandidate(int index) {
    if (index >= 0 && index < static_cast<int>(EDotPosit.size())) {
        EDotPosit.erase(EDotPosit.begin() + index);
    }
}

void TurnBasedPlace::PlaceDrawn(const Slot& slot, int index, bool removeFromList) {
    GameObject* spot = EDotPosit[index];
    if (spot == nullptr || !ValidSlot(slot)) {
        Log::Error(std::string("TurnBasedPlace: cannot place ") + slot.name);
        if (removeFromList) RemoveCandidate(index);
        Countdown();
        return;
    }
    ConfigureDrawn(slot, *spot);
    // The computer's dot takes the spot's own depth; a tapped one lies at 0.
    const Vec3 at = spot->GetTransform().Position();
    linest[slot.headA]->GetTransform().SetPosition(at);
    linest[slot.headB]->GetTransform().SetPosition(at);
    LowerPreview(dPrevs.size() >= 2 ? dPrevs[1] : nullptr);
    ShowMarkerAt(edott[slot.marker], at);
    ShowMarkerAt(edott[6], at);
    spot->SetActive(false);
    GetEngine().Trace("place", std::string(slot.name) + " on " + spot->Name() + " at " + FormatPosition(at));
    if (removeFromList) RemoveCandidate(index);
    Countdown();
}

void TurnBasedPlace::ConfigureDrawn(const Slot& slot, const GameObject& spot) {
    const std::string& tag = spot.tag;
    if (tag == "secfloor") {
        if (spot.layer == floorMaskt) {
            ApplyPath(slot, pathft[2]);
        } else {
            ApplyPath(slot, pathft[0]);
            ApplySecondFloor(slot, true);
        }
    } else if (tag == "trfloor") {
        ApplyPath(slot, pathft[1]);
        if (spot.layer == floorMask2t) ApplySecondFloor(slot, true);
    }
}

// --- head configuration -----------------------------------------------------------------

void TurnBasedPlace::ApplyPath(const Slot& slot, const std::string& path) {
    HeadOf(linest[slot.headA])->wayt[0] = path;
    HeadOf(linest[slot.headB])->wayt[0] = path;
}

// The second floor's tag sets: each head stops at its partner and at the other side's heads
// that run the other way on the same floor.
void TurnBasedPlace::ApplySecondFloor(const Slot& slot, bool black) {
    GameObject& a = *linest[slot.headA];
    GameObject& b = *linest[slot.headB];
    PlayerDemo& ha = *HeadOf(&a);
    PlayerDemo& hb = *HeadOf(&b);
    if (black) {
        a.tag = "EnemyS";
        ha.wayt[1] = "EnemySR";
        ha.wayt[2] = "FinishR";
        b.tag = "EnemySR";
        hb.wayt[1] = "EnemyS";
        hb.wayt[2] = "Finish";
    } else {
        a.tag = "Finish";
        ha.wayt[1] = "FinishR";
        ha.wayt[2] = "EnemySR";
        b.tag = "FinishR";
        hb.wayt[1] = "Finish";
        hb.wayt[2] = "EnemyS";
    }
}

// What a placement touches must be there; a checked level always has it, so a gap is
// logged and the placement skipped rather than run half-way.
bool TurnBasedPlace::ValidSlot(const Slot& slot) const {
    const auto size = [](const auto& v) { return static_cast<int>(v.size()); };
    const auto headReady = [&](int index) {
        const PlayerDemo* head = index < size(linest) ? HeadOf(linest[index]) : nullptr;
        return head != nullptr && head->wayt.size() >= 3;
    };
    bool ok = headReady(slot.headA) && headReady(slot.headB) && size(edott) >= 8 && size(pathft) >= 3;
    for (size_t i = 0; ok && i < edott.size(); ++i) ok = edott[i] != nullptr;
    if (!ok) Log::Error(std::string("TurnBasedPlace: the level lacks heads, markers or paths for ") + slot.name);
    return ok;
}

void TurnBasedPlace::Shake() {
    if (ScoreManager::sm != nullptr && ScoreManager::sm->cam != nullptr) ScoreManager::sm->cam->DoShake();
}

}  // namespace lt
