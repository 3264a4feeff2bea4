#include "round/way_clone.h"

#include <cstdio>
#include <optional>

#include "platform/camera.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/tap_router.h"
#include "presentation/demo_script_draw.h"
#include "presentation/round_feedback.h"
#include "round/placement_text.h"
#include "round/player_demo.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

constexpr float kRayLength = 100.0f;
constexpr float kMarkerRhythm = 0.35f;
constexpr float kBlackDelay = 1.5f;
constexpr float kStartDelay = 1.3f;

PlayerDemo& HeadOf(GameObject* object) { return *object->GetComponent<PlayerDemo>(); }

void SetPath(GameObject* a, GameObject* b, const std::string& path) {
    HeadOf(a).wayt[0] = path;
    HeadOf(b).wayt[0] = path;
}

void SetBlackSecondFloor(GameObject* a, GameObject* b) {
    a->tag = "EnemyS";
    HeadOf(a).wayt[1] = "EnemySR";
    HeadOf(a).wayt[2] = "FinishR";
    b->tag = "EnemySR";
    HeadOf(b).wayt[1] = "EnemyS";
    HeadOf(b).wayt[2] = "Finish";
}

void SetWhiteSecondFloor(GameObject* a, GameObject* b) {
    HeadOf(a).wayt[1] = "FinishR";
    HeadOf(a).wayt[2] = "EnemySR";
    a->tag = "Finish";
    HeadOf(b).wayt[1] = "Finish";
    HeadOf(b).wayt[2] = "EnemyS";
    b->tag = "FinishR";
}

template <class T>
bool AllSet(const std::vector<T*>& items, size_t count) {
    if (items.size() < count) return false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == nullptr) return false;
    }
    return true;
}

}  // namespace

WayClone::WayClone() {
    RegisterOperation("EnemyPlace", [this] { EnemyPlace(); });
    RegisterOperation("Started", [this] { Started(); });
}

// Checked levels always pass; a broken one would otherwise draw for ever or index past its
// lists, so it is logged and the round is not begun.
bool WayClone::Valid() const {
    bool ok = AllSet(lines, 10) && AllSet(edot, 6) && AllSet(StarPosi, 2) && AllSet(EDotPosi, 4) &&
              pathf.size() >= 3;
    for (size_t i = 0; ok && i < 10; ++i) {
        const PlayerDemo* head = lines[i]->GetComponent<PlayerDemo>();
        ok = head != nullptr && head->wayt.size() >= 3;
    }
    if (!ok) {
        Log::Error("WayClone: the level needs 10 heads, 6 markers, 2 star positions, 4 black spots and 3 paths");
    }
    return ok;
}

void WayClone::Start() {
    if (!Valid()) return;
    Random& random = GetEngine().GetRandom();
    const int count = static_cast<int>(EDotPosi.size());
    // The first black spot from the first half, the third from the second, the second
    // from anywhere but differing from both.
    ep = random.Range(0, count / 2);
    ep2 = random.Range(0, count);
    ep3 = random.Range(count / 2, count);
    sp = random.Range(1, static_cast<int>(StarPosi.size()));
    while (ep == ep2) ep = random.Range(0, count / 2);
    while (ep3 == ep2) ep3 = random.Range(count / 2, count);
    Invoke("EnemyPlace", kBlackDelay);
}

void WayClone::EnemyPlace() {
    GameObject* starMarker = edot[5];
    starMarker->GetTransform().SetPosition(Lerp(StarPosi[sp - 1]->Position(), StarPosi[sp]->Position(), 0.5f));
    PlaceBlack(ep, 2, 3, 0);
    PlaceBlack(ep2, 4, 5, 1);
    PlaceBlack(ep3, 8, 9, 4);
    StartSequence(EdotPl());
}

void WayClone::PlaceBlack(int spot, int headA, int headB, int marker) {
    static const char* const kNames[] = {"Black 1", "Black 2", "", "", "Black 3"};
    GameObject& s = *EDotPosi[spot];
    GameObject* a = lines[headA];
    GameObject* b = lines[headB];
    const int floor = GetEngine().NameToLayer("Floor");
    const int floor2 = GetEngine().NameToLayer("Floor2");
    if (s.tag == "secfloor") {
        if (s.layer == floor) {
            SetPath(a, b, pathf[2]);
        } else {
            SetPath(a, b, pathf[0]);
            SetBlackSecondFloor(a, b);
        }
    } else if (s.tag == "trfloor") {
        SetPath(a, b, pathf[1]);
        if (s.layer == floor2) SetBlackSecondFloor(a, b);
    } else if (s.tag != "Respawn") {
        // Not a spot a dot can take: the heads and the marker stay where the level put them.
        GetEngine().Trace("place", std::string(kNames[marker]) + " not placed on " + s.Name());
        return;
    }
    const Vec3 at = s.GetTransform().Position();
    a->GetTransform().SetPosition(at);
    b->GetTransform().SetPosition(at);
    edot[marker]->GetTransform().SetPosition(at);
    // The dot covers the spot; black's dot itself now turns taps away there.
    s.SetActive(false);
    GetEngine().Trace("place", std::string(kNames[marker]) + " on " + s.Name() + " at " + FormatPosition(at));
}

// Black's markers show one by one: [0], [1], [4], then the star marker [5]. The player's
// markers [2] and [3] wait for the taps, which open together with marker [4].
Sequence WayClone::EdotPl() {
    while (pl < 6) {
        edot[pl]->SetActive(true);
        GetEngine().Trace("reveal", edot[pl]->Name());
        const int k = pl;
        pl = k + 1;
        if (k == 4) {
            pressed = false;
        } else if (k == 1) {
            pl = 4;
        }
        co_await Wait(kMarkerRhythm);
    }
}

void WayClone::LateUpdate() {
    if (!GetEngine().GetInput().pointerDown) return;
    if (!pressed) {
        PlaceWhite(0, 1, 2, true);
    } else if (second) {
        PlaceWhite(6, 7, 3, false);
    }
}

// False when the tap is ignored: the player may tap again.
bool WayClone::PlaceWhite(int headA, int headB, int marker, bool first) {
    Engine& engine = GetEngine();
    const Vec2 screen = engine.GetInput().pointerPosition;
    if (TapRouter::OverInterface(engine, screen)) return false;
    const Camera* camera = engine.MainCamera();
    if (camera == nullptr) {
        Log::Error("WayClone: no main camera to place a dot with");
        return false;
    }
    const Ray ray = camera->ScreenPointToRay(screen);
    // A tap on one of black's dots, or beside every spot, places nothing: a small answer.
    auto missed = [&] {
        if (feedback != nullptr) feedback->Miss(ray.origin);
        Buzz(engine, TapAnswer::Refused);
        return false;
    };
    // Black's dots shield the spots under them.
    if (engine.Raycast(ray, kRayLength, enemy)) return missed();
    GameObject* a = lines[headA];
    GameObject* b = lines[headB];
    std::optional<RaycastHit> hit = engine.Raycast(ray, kRayLength, floorMask);
    if (hit) {
        const std::string& tag = hit->collider->Object().tag;
        if (tag == "trfloor") {
            SetPath(a, b, pathf[1]);
        } else if (tag == "secfloor") {
            SetPath(a, b, pathf[2]);
        }
    } else {
        hit = engine.Raycast(ray, kRayLength, floorMask2);
        if (!hit) return missed();
        const std::string& tag = hit->collider->Object().tag;
        if (tag == "trfloor") {
            SetPath(a, b, pathf[1]);
        } else if (tag == "secfloor") {
            SetPath(a, b, pathf[0]);
        }
        SetWhiteSecondFloor(a, b);
    }
    if (first) {
        pressed = true;
    } else {
        second = false;
    }
    GameObject& spot = hit->collider->Object();
    const Vec3 spotPosition = spot.GetTransform().Position();
    const Vec3 at{spotPosition.x, spotPosition.y, 0.0f};
    a->GetTransform().SetPosition(at);
    b->GetTransform().SetPosition(at);
    // The spot is used up, as on turn-based levels: a second tap on it, a double tap say,
    // finds nothing there and the second dot is still to place.
    spot.SetActive(false);
    GameObject* dot = edot[marker];
    dot->GetTransform().SetPosition(at);
    // The player's markers wait hidden; the dot shows with its animation.
    dot->SetActive(true);
    if (auto* animation = dot->GetComponent<AnimationPlayer>()) animation->Play();
    engine.Trace("place", std::string(first ? "White 1" : "White 2") + " on " + spot.Name() + " at " +
                              FormatPosition(at));
    Buzz(engine, TapAnswer::Placed);
    if (first) {
        second = true;
    } else {
        if (cam3 != nullptr) cam3->rendr = true;
        Invoke("Started", kStartDelay);
    }
    return true;
}

// The round starts as a turn-based one does, through the score manager's round start: a
// run is won with `rounds` round wins, and lost when black's ring fills first.
void WayClone::Started() {
    for (size_t i = 0; i < lines.size() && i < 10; ++i) lines[i]->SetActive(true);
    if (ScoreManager::sm != nullptr) {
        ScoreManager::sm->StartCheck(rounds);
    } else {
        Log::Error("WayClone: no score manager to start the round");
    }
}

}  // namespace lt
