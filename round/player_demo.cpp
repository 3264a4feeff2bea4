#include "round/player_demo.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/path_follower.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/trail.h"
#include "presentation/round_feedback.h"
#include "scoring/score_manager.h"

namespace lt {

HeadSide SideOfTag(const std::string& tag) {
    if (tag == "Player" || tag == "PlayerR" || tag == "Finish" || tag == "FinishR") return HeadSide::White;
    if (tag == "Enemy" || tag == "EnemyR" || tag == "EnemyS" || tag == "EnemySR") return HeadSide::Black;
    return HeadSide::None;
}

bool RunsUpstairs(const std::string& tag) {
    return tag == "Finish" || tag == "FinishR" || tag == "EnemyS" || tag == "EnemySR";
}

bool RunsForward(const std::string& tag) {
    return tag == "Player" || tag == "Finish" || tag == "Enemy" || tag == "EnemyS";
}

void PlayerDemo::Awake() {
    if (wayt.size() < 3) {
        Log::Error("PlayerDemo " + Object().Name() + ": wayt needs a path and two stop tags");
        wayt.resize(3);
    }
    tr = &GetTransform();
    lspd = GetEngine().Prefs().GetInt("SpeedState");
    if (lspd == 1) lspeed = 2.2f;
}

void PlayerDemo::OnEnable() {
    tr->SetParent(nullptr, true);
    const std::string& tag = Object().tag;
    const HeadSide side = SideOfTag(tag);
    // A head without a line tag neither moves nor counts.
    if (side == HeadSide::None) return;
    bsli = side == HeadSide::White;
    // A line of the second floor, or one a junction let out over the loop, is drawn over the
    // first floor's lines.
    if (auto* trail = Object().GetComponent<AnimatedTrail>()) trail->sortingOrder = RunsUpstairs(tag) ? 1 : 0;
    PathFollower::Follow(*tr, wayt[0], lspeed, RunsForward(tag));
    ScoreManager* sm = ScoreManager::sm;
    if (sm != nullptr) {
        counted_ = true;
        if (bsli) {
            sm->wco += 1;
        } else {
            sm->bco += 1;
        }
    } else {
        Log::Error("PlayerDemo: no score manager to count " + Object().Name());
    }
    GetEngine().Trace("head", Object().Name() + " starts");
}

void PlayerDemo::OnTriggerEnter2D(Collider2D& other) {
    GameObject& o = other.Object();
    if (o.tag == wayt[1] || o.tag == wayt[2]) {
        enter += 1;
        if (enter == 2) Stop();
    } else if (o.tag == "Respawn" || o.tag == "secfloor" || o.tag == "trfloor") {
        // The line runs over a spot: the spot is used up.
        o.SetActive(false);
    }
}

void PlayerDemo::Stop() {
    PathFollower::Stop(*tr);
    stopped_ = true;
    GetEngine().Trace("head", Object().Name() + " stops");
    if (feedback != nullptr) feedback->Meet(tr->Position());
    // Only a head that was counted takes itself off the count: a head without a line tag
    // that others run over must not end the round while the other side still runs.
    ScoreManager* sm = ScoreManager::sm;
    if (!counted_ || sm == nullptr) return;
    counted_ = false;
    if (bsli) {
        sm->wco -= 1;
    } else {
        sm->bco -= 1;
    }
    sm->EndCheck();
}

}  // namespace lt
