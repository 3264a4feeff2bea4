// The round controller of a turn-based level: reveals the spots, takes both sides' dots in
// turn (the computer's or a second player's for black, the player's taps for white) and
// starts every line head once white's last dot is down.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/sequence.h"

namespace lt {

class GameObject;
class Image;
class RoundFeedback;

// Black's later dots keep farther than this from its earlier ones while the computer's list
// is long enough, in world units.
inline constexpr float kBlackSpacing = 1.85f;

class TurnBasedPlace : public Component {
public:
    TurnBasedPlace();

    std::vector<GameObject*> linest;     // line heads, in slot pairs (see the slot table below)
    std::vector<GameObject*> edott;      // dot markers: [0]..[5] one per slot, [6] black's last, [7] white's last
    std::vector<GameObject*> StarPosit;  // every spot, in reveal order
    std::vector<GameObject*> EDotPosit;  // the spots the computer may take; shrinks during the round
    std::vector<std::string> pathft;     // path names for dots on "secfloor"/"trfloor" spots
    int floorMaskt = 0;                  // layer number of "Floor"
    int floorMask2t = 0;                 // layer number of "Floor2"
    int ept = 0;                         // index into EDotPosit of the computer's current draw
    int turns = 0;                       // dots each side still has to place
    int blRand = 0;                      // the computer draws from this many leading candidates
    float sDelay = 0.0f;                 // kept for the level data; nothing reads it
    bool multiMode = false;              // two players: black taps instead of the computer
    bool onePlayer = false;              // LevelData::recordless: the computer plays black whatever "Multi" holds
    std::vector<Image*> dPrevs;          // remaining-dots previews: [0] white's, [1] black's
    RoundFeedback* feedback = nullptr;   // answers a tap that places nothing

    const char* KindName() const override { return "TurnBasedPlace"; }

    // The turn countdown; levels may bind it to a control or an animation.
    void WhitePlace();

    // The computer's three placements: Black 1 at the end of the reveal, Black 2 and Black 3
    // one second after white's first and second dots.
    void EnemyPlace();
    void PlaceEnem();
    void PlaceEnem2();

    // The spot reveal and the round start.
    Sequence DotLvlPlace();
    Sequence Started();

    // Read-only views for reports and tests.
    int R() const { return r; }
    float Spd() const { return spd; }
    float Spde() const { return spde; }
    bool Pressedt() const { return pressedt; }
    bool Secondt() const { return secondt; }
    bool Third() const { return third; }
    bool MBlack1() const { return mBlack1; }
    bool MBlack2() const { return mBlack2; }
    bool MBlack3() const { return mBlack3; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    enum class Floor { First, Second };

    // One placement slot: its two heads, its marker, its side.
    struct Slot {
        const char* name;
        int headA;
        int headB;
        int marker;
        bool black;
    };

    static const Slot& SlotAt(int index);

    void Countdown();
    void HandleTap();
    bool TapSlot(const Slot& slot);
    void ConfigureTapped(const Slot& slot, const GameObject& spot, Floor floor);
    void ConfigureDrawn(const Slot& slot, const GameObject& spot);
    void PlaceDot(const Slot& slot, GameObject& spot, Vec3 at);
    void PlaceDrawn(const Slot& slot, int index, bool removeFromList);
    Vec3 MarkerPosition(int index) const;
    void RemoveAt(Vec3 position);
    void RemoveCandidate(int index);
    int Draw(int count);
    void ApplyPath(const Slot& slot, const std::string& path);
    void ApplySecondFloor(const Slot& slot, bool black);
    void Shake();
    bool ValidSlot(const Slot& slot) const;

    int strd = 0;             // line heads started so far
    int plt = 0;              // spots revealed (then widened) so far
    int r = 0;                // round wins that complete the level (the level's turns)
    float spd = 0.05f;        // seconds between spots of the reveal (0 once the player hurries it)
    float spde = 0.4f;        // seconds after the reveal before the first placement
    bool pressedt = true;     // false: white's first dot is awaited
    bool secondt = false;     // white's second dot is awaited
    bool third = false;       // white's third dot is awaited
    bool mBlack1 = false;     // two players: black's first dot is awaited
    bool mBlack2 = false;     // black's second
    bool mBlack3 = false;     // black's third
};

}  // namespace lt
