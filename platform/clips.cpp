#include "platform/clips.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/widgets.h"

namespace lt {

float Evaluate(const AnimationTrack& track, float time) {
    const auto& k = track.keys;
    if (k.empty()) return 0.0f;
    if (time <= k.front().time) return k.front().value;
    if (time >= k.back().time) return k.back().value;
    for (size_t i = 1; i < k.size(); ++i) {
        if (time <= k[i].time) {
            const float span = k[i].time - k[i - 1].time;
            const float t = span > 0.0f ? (time - k[i - 1].time) / span : 1.0f;
            return k[i - 1].value + (k[i].value - k[i - 1].value) * t;
        }
    }
    return k.back().value;
}

void AnimationPlayer::Awake() {
    const Transform& t = GetTransform();
    basePosition_ = t.localPosition;
    baseScale_ = t.localScale;
    baseRotation_ = t.localRotation;
}

void AnimationPlayer::OnEnable() {
    if (playOnEnable) Play();
}

void AnimationPlayer::Play() {
    playing_ = true;
    still_ = GetEngine().SwitchOn(kReduceMotionKey);
    time_ = 0.0f;
    Apply(0.0f);
}

void AnimationPlayer::Stop() { playing_ = false; }

void AnimationPlayer::Update() {
    if (!playing_) return;
    time_ += GetEngine().GetTime().deltaTime;
    if (time_ >= clip.length) {
        if (clip.loop && clip.length > 0.0f) {
            time_ = std::fmod(time_, clip.length);
        } else {
            time_ = clip.length;
            playing_ = false;
        }
    }
    Apply(time_);
}

void AnimationPlayer::Apply(float t) {
    Transform& tr = GetTransform();
    const float rest = clip.loop ? 0.0f : clip.length;
    for (const AnimationTrack& track : clip.tracks) {
        const bool moves = track.property != AnimatedProperty::Alpha;
        const float v = Evaluate(track, still_ && moves ? rest : t);
        switch (track.property) {
            case AnimatedProperty::Scale:
                tr.localScale = {baseScale_.x * v, baseScale_.y * v, baseScale_.z};
                break;
            case AnimatedProperty::ScaleX: tr.localScale.x = baseScale_.x * v; break;
            case AnimatedProperty::ScaleY: tr.localScale.y = baseScale_.y * v; break;
            case AnimatedProperty::PositionX: tr.localPosition.x = basePosition_.x + v; break;
            case AnimatedProperty::PositionY: tr.localPosition.y = basePosition_.y + v; break;
            case AnimatedProperty::Rotation: tr.localRotation = baseRotation_ + v; break;
            case AnimatedProperty::Fill:
                if (auto* img = Object().GetComponent<Image>()) img->fillAmount = std::clamp(v, 0.0f, 1.0f);
                break;
            case AnimatedProperty::Alpha: {
                GameObject& o = Object();
                if (auto* p = o.GetComponent<Panel>()) {
                    p->alpha = v;
                } else if (auto* img = o.GetComponent<Image>()) {
                    img->color.a = v;
                } else if (auto* text = o.GetComponent<Text>()) {
                    text->color.a = v;
                } else if (auto* sprite = o.GetComponent<SpriteRenderer>()) {
                    sprite->color.a = v;
                }
                break;
            }
        }
    }
}

}  // namespace lt
