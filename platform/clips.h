// Short animation clips defined in data, and the player that runs them on an object.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace lt {

// Short clips defined in data: scale, alpha, position and rotation over time.
// Fill moves an image's fill amount (a ring that sweeps round, a bar that grows).
enum class AnimatedProperty { Scale, ScaleX, ScaleY, Alpha, PositionX, PositionY, Rotation, Fill };


// How a track goes from one key to the next: evenly, or eased (slowing into the second key,
// setting off slowly from the first, or both).
enum class Curve { Linear, EaseOut, EaseIn, EaseInOut };

// Where a curve has come to at `u` of the way between two keys (0..1).
float Eased(Curve curve, float u);

struct AnimationKey {
    float time = 0.0f;
    float value = 0.0f;
    Curve curve = Curve::Linear;  // how the track comes to this key from the one before
};

struct AnimationTrack {
    AnimatedProperty property = AnimatedProperty::Alpha;
    std::vector<AnimationKey> keys;  // ascending time
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

// The stored switch of reduced motion: 1 on. A clip played while it is on moves nothing: what
// it scales, moves, turns or sweeps stands at once where the clip leaves it (a looping clip,
// where it begins), and only its fades play, so a pulse is a fade and a shake is still.
inline constexpr const char* kReduceMotionKey = "ReduceMotion";

class AnimationPlayer : public Component {
public:
    AnimationClip clip;
    bool playOnEnable = false;

    const char* KindName() const override { return "AnimationPlayer"; }
    void Play();   // from the start
    void Stop();   // holds the current pose
    bool IsPlaying() const { return playing_; }
    // Played with reduced motion: only the fades move.
    bool Still() const { return still_; }
    float PlayTime() const { return time_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Apply(float t);

    bool playing_ = false;
    bool still_ = false;
    float time_ = 0.0f;
    Vec3 basePosition_;
    Vec3 baseScale_;
    float baseRotation_ = 0.0f;
};

float Evaluate(const AnimationTrack& track, float time);

// The motion every panel, card and banner of the game opens and closes with: it fades in eased
// out (quick at first, settling), a card rising the last `rise` design pixels into place as it
// does, and fades out eased in. Full-screen shades under a card only fade, so they keep to
// every edge of the screen.
inline constexpr float kOpenTime = 0.22f;
inline constexpr float kCloseTime = 0.16f;
std::vector<AnimationTrack> OpenTracks(float length = kOpenTime, float rise = 0.0f);

// Closes an object with the motion above and deactivates it at the end. While it closes, a
// panel on it takes no taps and none of its buttons can be pressed: what lies under it answers
// at once. The object's animation playing again (the object shown anew) stops the close.
class CloseMotion : public Component {
public:
    float length = kCloseTime;

    const char* KindName() const override { return "CloseMotion"; }
    void Begin();
    bool Closing() const { return closing_; }

protected:
    void Update() override;

private:
    void Finish(bool hide);

    bool closing_ = false;
    float time_ = 0.0f;
    float from_ = 1.0f;
};

// Closes `object` with the close motion (it must be active to be seen closing; an inactive one
// stays hidden).
void CloseEased(GameObject& object);

}  // namespace lt
