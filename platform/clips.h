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

struct AnimationKey {
    float time = 0.0f;
    float value = 0.0f;
};

struct AnimationTrack {
    AnimatedProperty property = AnimatedProperty::Alpha;
    std::vector<AnimationKey> keys;  // ascending time; linear between keys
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

}  // namespace lt
