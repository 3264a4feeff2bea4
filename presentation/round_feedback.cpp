#include "presentation/round_feedback.h"

#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace lt {

namespace {

// Two heads that stop each other do so in the same contact step, where they touch.
constexpr double kSameMeeting = 0.05;      // seconds
constexpr float kSameMeetingDistance = 0.3f;  // world units

// Felt, not heard: a placed dot a tick, a refused tap a little longer.
constexpr int kPlacedBuzzMs = 15;
constexpr int kRefusedBuzzMs = 40;

}  // namespace

void Buzz(Engine& engine, TapAnswer answer) {
    Handheld& handheld = engine.GetHandheld();
    if (!handheld.CanVibrate() || engine.Prefs().GetInt(kVibrationKey) != 0) return;
    const bool placed = answer == TapAnswer::Placed;
    engine.Trace("buzz", placed ? "placed" : "refused");
    handheld.Vibrate(placed ? kPlacedBuzzMs : kRefusedBuzzMs);
}

void RoundFeedback::Start() {
    holdsScreen_ = &GetEngine();
    holdsScreen_->HoldScreenOn();
}

RoundFeedback::~RoundFeedback() {
    if (holdsScreen_ != nullptr) holdsScreen_->LetScreenOff();
}

void RoundFeedback::Miss(Vec3 at) {
    GetEngine().Trace("feedback", "miss");
    Show(ripples, nextRipple_, at);
    if (missSound != nullptr) missSound->Play();
}

void RoundFeedback::Meet(Vec3 at) {
    const double now = GetEngine().GetTime().time;
    if (lastMeetTime_ >= 0.0 && now - lastMeetTime_ < kSameMeeting && Distance(at, lastMeet_) < kSameMeetingDistance) {
        return;
    }
    lastMeetTime_ = now;
    lastMeet_ = at;
    GetEngine().Trace("feedback", "meet");
    Show(sparks, nextSpark_, at);
    if (meetSound != nullptr) meetSound->Play();
}

// Hidden, moved and shown again, so that its animation starts afresh.
void RoundFeedback::Show(std::vector<GameObject*>& pool, size_t& next, Vec3 at) {
    if (pool.empty()) return;
    GameObject* o = pool[next % pool.size()];
    next = (next + 1) % pool.size();
    if (o == nullptr) return;
    o->SetActive(false);
    o->GetTransform().SetPosition({at.x, at.y, 0.0f});
    o->SetActive(true);
}

}  // namespace lt
