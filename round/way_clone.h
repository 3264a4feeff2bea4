// The round controller of a single-placement level: black's three dots are drawn at once and
// shown one by one, the player taps two spots, and all ten heads start together.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/sequence.h"

namespace lt {

class DemoScriptDraw;
class GameObject;
class RoundFeedback;
class Transform;

class WayClone : public Component {
public:
    WayClone();

    DemoScriptDraw* cam3 = nullptr;        // the level camera
    std::vector<GameObject*> lines;        // ten heads: white 1, black 1, black 2, white 2, black 3 pairs
    std::vector<GameObject*> edot;         // markers: black 1, black 2, white 1, white 2, black 3, star marker
    std::vector<Transform*> StarPosi;      // star positions
    std::vector<GameObject*> EDotPosi;     // the spots the computer chooses from
    std::vector<std::string> pathf;        // path names for dots on "secfloor"/"trfloor" spots
    int floorMask = 0;                     // layer mask of first-floor spots
    int floorMask2 = 0;                    // layer mask of second-floor spots
    int enemy = 0;                         // layer mask of what blocks a tap (black's dots)
    int rounds = 3;                        // round wins that complete the level; black's wins to lose it
    RoundFeedback* feedback = nullptr;     // answers a tap that places nothing
    int ep = 0;
    int ep2 = 0;
    int ep3 = 0;
    int sp = 0;
    int pl = 0;
    bool pressed = true;                   // taps are locked
    bool second = false;                   // the second white tap is awaited

    const char* KindName() const override { return "WayClone"; }

    void EnemyPlace();
    Sequence EdotPl();
    void Started();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void PlaceBlack(int spot, int headA, int headB, int marker);
    bool PlaceWhite(int headA, int headB, int marker, bool first);
    bool Valid() const;
};

}  // namespace lt
