/*
 * Samples keyed tracks over time and writes them onto an object's transform, fill and alpha, and
 * fades objects out before they are hidden. The player poses the object once when it starts and
 * again on each Update while it plays, working from the pose taken in Awake. Closing stops that
 * player first and then runs its own fade; a player found playing again means the object was
 * reopened, and the close gives way.
 */
#include "platform/clips.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/widgets.h"

namespace lt {

// The clamp matters to CloseMotion::Update, which passes a ratio that can overshoot 1 on its last
// frame. Halfway, EaseOut gives 0.875 and EaseIn 0.125; the two halves of EaseInOut meet at 0.5.
float Eased(Curve curve, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    switch (curve) {
        case Curve::Linear: return u;
        case Curve::EaseOut: return 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
        case Curve::EaseIn: return u * u * u;
        case Curve::EaseInOut: return u < 0.5f ? 4.0f * u * u * u : 1.0f - 4.0f * (1.0f - u) * (1.0f - u) * (1.0f - u);
    }
    return u;
}

// Holds the end values outside the keys, and needs the keys in ascending time. Linear keys (0, 0)
// and (2, 10) at time 0.5 give t = 0.25 and the value 2.5.
float Evaluate(const AnimationTrack& track, float time) {
    const auto& k = track.keys;
    if (k.empty()) return 0.0f;
    if (time <= k.front().time) return k.front().value;
    if (time >= k.back().time) return k.back().value;
    for (size_t i = 1; i < k.size(); ++i) {
        if (time <= k[i].time) {
            const float span = k[i].time - k[i - 1].time;
            const float t = span > 0.0f ? (time - k[i - 1].time) / span : 1.0f;
            return k[i - 1].value + (k[i].value - k[i - 1].value) * Eased(k[i].curve, t);
        }
    }
    return k.back().value;
}

// Tracks scale or offset this pose instead of the current one, so repeated frames do not add up.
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
    // Read once per Play, so flipping the switch takes effect the next time the clip starts.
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
            // Keeps the overshoot so loops hold their rhythm: length 1 and time 1.05 go on from
            // 0.05. A looping clip of length 0 takes the other branch, as fmod by zero gives no
            // number.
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
    // Tracks apply in order, so when two write the same axis the later one wins.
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

std::vector<AnimationTrack> OpenTracks(float length, float rise) {
    std::vector<AnimationTrack> tracks{{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {length, 1.0f, Curve::EaseOut}}}};
    // The offset runs from -rise to 0, so the object ends at its own position.
    if (rise != 0.0f) tracks.push_back({AnimatedProperty::PositionY, {{0.0f, -rise}, {length, 0.0f, Curve::EaseOut}}});
    return tracks;
}

namespace {

// The alpha the close motion fades: a panel's group alpha, or the one graphic's.
float* FadedAlpha(GameObject& o) {
    if (auto* p = o.GetComponent<Panel>()) return &p->alpha;
    if (auto* img = o.GetComponent<Image>()) return &img->color.a;
    if (auto* text = o.GetComponent<Text>()) return &text->color.a;
    return nullptr;
}

}  // namespace

void CloseMotion::Begin() {
    GameObject& o = Object();
    if (!o.ActiveInHierarchy()) {
        o.SetActive(false);
        return;
    }
    // A player left running would overwrite the fade, and Update would take it for a reopening.
    if (auto* open = o.GetComponent<AnimationPlayer>()) open->Stop();
    const float* alpha = FadedAlpha(o);
    // Fading starts from the present alpha, so a half-opened panel does not jump to full first.
    from_ = alpha != nullptr ? *alpha : 1.0f;
    time_ = 0.0f;
    closing_ = true;
    if (auto* p = o.GetComponent<Panel>()) p->closing = true;
}

void CloseMotion::Update() {
    if (!closing_) return;
    GameObject& o = Object();
    if (const auto* open = o.GetComponent<AnimationPlayer>(); open != nullptr && open->IsPlaying()) {
        Finish(false);  // shown again while it closed
        return;
    }
    time_ += GetEngine().GetTime().deltaTime;
    if (float* alpha = FadedAlpha(o)) *alpha = from_ * (1.0f - Eased(Curve::EaseIn, time_ / length));
    if (time_ >= length) Finish(true);
}

void CloseMotion::Finish(bool hide) {
    closing_ = false;
    GameObject& o = Object();
    if (auto* p = o.GetComponent<Panel>()) p->closing = false;
    if (!hide) return;
    // The alpha goes back before hiding; otherwise the object would still be transparent if shown
    // again without a fade-in.
    if (float* alpha = FadedAlpha(o)) *alpha = from_;
    o.SetActive(false);
}

void CloseEased(GameObject& object) {
    CloseMotion* close = object.GetComponent<CloseMotion>();
    if (close == nullptr) close = &object.AddComponent<CloseMotion>();
    close->Begin();
}

}  // namespace lt
