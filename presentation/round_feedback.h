// The board's small answers: a faint ring where a tap placed nothing while a dot was awaited,
// and a spark where two line heads met. Each comes with a soft sound, and stays quiet: a few
// reused objects, no more than one sound of a kind in the same instant. On a phone a placed
// dot and a refused tap are also felt, a short vibration each, and the screen stays on while
// the level is there.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace lt {

class AudioSource;
class Engine;
class GameObject;

// The stored vibration setting: 0 on (a fresh installation, where the device vibrates at
// all), 1 off.
inline constexpr const char* kVibrationKey = "vib";

// Whether a tap placed a dot or was refused (beside every spot, on a taken spot, on one that
// cannot be taken).
enum class TapAnswer { Placed, Refused };

// The finger feels the answer: a short vibration where the device has one and the player has
// not switched it off (traced as "buzz" "placed" or "refused").
void Buzz(Engine& engine, TapAnswer answer);

class RoundFeedback : public Component {
public:
    // World objects that show themselves (an animation played on activation) and hide again;
    // used in turn.
    std::vector<GameObject*> ripples;
    std::vector<GameObject*> sparks;
    AudioSource* missSound = nullptr;
    AudioSource* meetSound = nullptr;

    const char* KindName() const override { return "RoundFeedback"; }
    ~RoundFeedback() override;

    // A tap at this world point placed nothing.
    void Miss(Vec3 at);
    // Two heads met here; both call it, and the second of the same meeting is left out.
    void Meet(Vec3 at);

protected:
    void Start() override;

private:
    void Show(std::vector<GameObject*>& pool, size_t& next, Vec3 at);

    size_t nextRipple_ = 0;
    size_t nextSpark_ = 0;
    double lastMeetTime_ = -1.0;
    Vec3 lastMeet_;
    Engine* holdsScreen_ = nullptr;
};

}  // namespace lt
