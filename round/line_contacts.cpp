/*
 * Turns a line head's contact with a junction or a star into its effect on the level. A junction
 * sorts the head's tag into an arrival kind, checks the parts that this arrival needs, claims
 * itself, sets up its waiting heads and activates them last. That order matters because
 * PlayerDemo::OnEnable reads the tag and path to choose side, direction and draw order, and counts
 * the head in ScoreManager. A star needs no claim flag, since it deactivates itself once
 * collected.
 */
#include "round/line_contacts.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/trail.h"
#include "platform/world_sprites.h"
#include "round/player_demo.h"
#include "scoring/score_manager.h"

namespace lt {

namespace {

// Forward and backward tags fold into one kind, so the direction of the arriving head does not
// affect what a junction releases.
enum class Arrival { None, Player, Finish, Enemy, EnemyS };

// The tag tests run in this order; any other tag is not a line.
Arrival ArrivalOf(const std::string& tag) {
    if (tag == "Player" || tag == "PlayerR") return Arrival::Player;
    if (tag == "Finish" || tag == "FinishR") return Arrival::Finish;
    if (tag == "Enemy" || tag == "EnemyR") return Arrival::Enemy;
    if (tag == "EnemyS" || tag == "EnemySR") return Arrival::EnemyS;
    return Arrival::None;
}

// The null test must come first, as it guards the read of started.
bool RoundRunning() { return ScoreManager::sm != nullptr && ScoreManager::sm->started; }

// Dereferences without a test, so call it only on heads that HeadsReady has passed.
PlayerDemo& HeadOf(GameObject* object) { return *object->GetComponent<PlayerDemo>(); }

// The waiting heads must carry a head and a trail, the renderers must be there.
bool HeadsReady(const std::vector<GameObject*>& heads, size_t count) {
    if (heads.size() < count) return false;
    for (size_t i = 0; i < count; ++i) {
        const PlayerDemo* head = heads[i] != nullptr ? heads[i]->GetComponent<PlayerDemo>() : nullptr;
        // Configure writes wayt[0] to wayt[2] before the head is activated, so the resize in
        // PlayerDemo::Awake would come too late to cover a short list.
        if (head == nullptr || head->wayt.size() < 3 || heads[i]->GetComponent<AnimatedTrail>() == nullptr) {
            return false;
        }
    }
    return true;
}

bool RenderersReady(const std::vector<SpriteRenderer*>& renderers, size_t count) {
    if (renderers.size() < count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (renderers[i] == nullptr) return false;
    }
    return true;
}

void Colour(GameObject* head, const Material& look) {
    auto* trail = head->GetComponent<AnimatedTrail>();
    trail->startColor = look.color;
    trail->endColor = look.color;
}

// The stop tags are what the head halts at; its own tag decides side and direction once it is
// activated.
void Configure(GameObject* head, const std::string& tag, const std::string& path, const std::string& stop1,
               const std::string& stop2) {
    PlayerDemo& h = HeadOf(head);
    h.wayt[0] = path;
    h.wayt[1] = stop1;
    h.wayt[2] = stop2;
    head->tag = tag;
}

const char* SideName(Arrival arrival) {
    // None would read as "black" here, so callers must rule it out first.
    return arrival == Arrival::Player || arrival == Arrival::Finish ? "white" : "black";
}

void TraceClaim(const Component& junction, const GameObject& head, Arrival arrival) {
    junction.GetEngine().Trace("junction", junction.Object().Name() + " claimed by " + SideName(arrival) +
                                               " (" + head.Name() + ")");
}

}  // namespace

// --- Clone3 -----------------------------------------------------------------------------

bool Clone3::Ready(size_t heads, size_t renderers, size_t paths) const {
    // A count of 0 passes its test, so each arrival asks only for what it will touch. With 0
    // renderers the black look is not needed either.
    const bool ok = HeadsReady(lines3, heads) && RenderersReady(mr3, renderers) && path3.size() >= paths &&
                    (renderers == 0 || mts3 != nullptr);
    if (!ok) Log::Error("Clone3 " + Object().Name() + ": the junction lacks heads, renderers, paths or a look");
    return ok;
}

void Clone3::OnTriggerEnter2D(Collider2D& other) {
    if (!RoundRunning() || entry3) return;
    const GameObject& head = other.Object();
    const Arrival arrival = ArrivalOf(head.tag);
    switch (arrival) {
        case Arrival::None:
            return;
        case Arrival::Player:
            // Four paths cover indexes 0 to 3, the shared path and white's three tags. A failed
            // check returns before the claim, so the junction stays open to the next arrival.
            if (!Ready(1, 0, 4)) return;
            entry3 = true;
            TraceClaim(*this, head, arrival);
            // PlayerDemo stops when enter reaches exactly 2, and activation does not reset it, so
            // a start at 1 leaves one contact to go.
            HeadOf(lines3[0]).enter = 1;  // released away from its partner: the first stop ends it
            Configure(lines3[0], path3[1], path3[0], path3[2], path3[3]);
            lines3[0]->SetActive(true);
            return;
        case Arrival::Finish:
            if (entry2) {
                // Single-head mode: the branch starts as the level placed it and stays open.
                if (!Ready(1, 0, 0) || lines3[0]->ActiveSelf()) return;
                GetEngine().Trace("junction", Object().Name() + " releases " + lines3[0]->Name() +
                                                  " for white (" + head.Name() + "), still open");
                lines3[0]->SetActive(true);
                return;
            }
            if (!Ready(2, 0, 0)) return;
            entry3 = true;
            TraceClaim(*this, head, arrival);
            lines3[0]->SetActive(true);
            lines3[1]->SetActive(true);
            return;
        case Arrival::Enemy:
            // Black's tags sit at indexes 4 to 6, hence 7 entries; index 0 is the same path that
            // white uses.
            if (!Ready(1, 1, 7)) return;
            entry3 = true;
            TraceClaim(*this, head, arrival);
            Colour(lines3[0], *mts3);
            HeadOf(lines3[0]).enter = 1;
            Configure(lines3[0], path3[4], path3[0], path3[5], path3[6]);
            mr3[0]->sharedMaterial = mts3;
            lines3[0]->SetActive(true);
            return;
        case Arrival::EnemyS: {
            // The released heads keep the path and stop tags they already hold; just their tags
            // and look change, so no path3 entries are required.
            const size_t count = entry2 ? 1 : 2;
            if (!Ready(count, count, 0)) return;
            entry3 = true;
            TraceClaim(*this, head, arrival);
            Colour(lines3[0], *mts3);
            lines3[0]->tag = "Enemy";
            if (entry2) {
                mr3[0]->sharedMaterial = mts3;
                lines3[0]->SetActive(true);
                return;
            }
            lines3[1]->tag = "EnemyR";
            mr3[0]->sharedMaterial = mts3;
            mr3[1]->sharedMaterial = mts3;
            Colour(lines3[1], *mts3);
            lines3[0]->SetActive(true);
            lines3[1]->SetActive(true);
            return;
        }
    }
}

// --- Clone4 -----------------------------------------------------------------------------

bool Clone4::Ready(bool blackLook) const {
    const bool ok = HeadsReady(lines4, 2) && (!blackLook || (RenderersReady(mr, 2) && mts4 != nullptr));
    if (!ok) Log::Error("Clone4 " + Object().Name() + ": the junction lacks heads, renderers or a look");
    return ok;
}

void Clone4::OnTriggerEnter2D(Collider2D& other) {
    // Whichever side comes first sets entry4, and every later contact ends here.
    if (!RoundRunning() || entry4) return;
    const GameObject& head = other.Object();
    const Arrival arrival = ArrivalOf(head.tag);
    const bool black = arrival == Arrival::Enemy || arrival == Arrival::EnemyS;
    // The look and renderers are demanded for black arrivals alone, as white leaves the heads'
    // colours untouched.
    if (arrival == Arrival::None || !Ready(black)) return;
    entry4 = true;
    TraceClaim(*this, head, arrival);
    switch (arrival) {
        case Arrival::None:
        // Nothing is rewritten for Finish: both heads run with the tags, path and stops they
        // already have.
        case Arrival::Finish:
            break;
        case Arrival::Player:
            // Each head's first stop tag is its partner's tag and its second belongs to a black
            // head running the other way. Finish runs pathf forward and FinishR runs it backward.
            Configure(lines4[0], "Finish", pathf, "FinishR", "EnemySR");
            Configure(lines4[1], "FinishR", pathf, "Finish", "EnemyS");
            break;
        case Arrival::Enemy:
            Colour(lines4[0], *mts4);
            Configure(lines4[0], "EnemyS", pathf, "FinishR", "EnemySR");
            Configure(lines4[1], "EnemySR", pathf, "Finish", "EnemyS");
            mr[0]->sharedMaterial = mts4;
            mr[1]->sharedMaterial = mts4;
            Colour(lines4[1], *mts4);
            break;
        case Arrival::EnemyS:
            Colour(lines4[0], *mts4);
            // Enemy and EnemyR are not upstairs tags, so OnEnable gives these trails sorting order
            // 0, where the heads released for an Enemy arrival get 1.
            lines4[0]->tag = "Enemy";
            lines4[1]->tag = "EnemyR";
            mr[0]->sharedMaterial = mts4;
            mr[1]->sharedMaterial = mts4;
            Colour(lines4[1], *mts4);
            break;
    }
    lines4[0]->SetActive(true);
    lines4[1]->SetActive(true);
}

// --- starCont ---------------------------------------------------------------------------

void starCont::OnTriggerEnter2D(Collider2D& other) {
    const GameObject& head = other.Object();
    const HeadSide side = SideOfTag(head.tag);
    if (side == HeadSide::None) return;
    // Both objects are required whichever side arrives, so a star lacking either one stays in
    // place.
    if (uiS == nullptr || part == nullptr) {
        Log::Error("starCont " + Object().Name() + ": the star lacks its interface star or its burst");
        return;
    }
    // Black uses the star up without lighting the interface star.
    if (side == HeadSide::White) uiS->SetActive(true);
    // Moved before it is shown, so the burst does not appear at its old place.
    part->GetTransform().SetPosition(GetTransform().Position());
    part->SetActive(true);
    GetEngine().Trace("star", Object().Name() + " collected by " + (side == HeadSide::White ? "white" : "black") +
                                  " (" + head.Name() + ")");
    Object().SetActive(false);
}

}  // namespace lt
