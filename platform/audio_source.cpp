/*
 * Keeps a sound's time twice: as a mixer voice when there is a mixer and a clip, and as start and
 * end times on the engine clock in either case. PlayDelayed sets both after stopping the previous
 * sound, and IsPlaying trusts the voice first.
 */
#include "platform/audio_source.h"

#include <cstdio>

#include "platform/engine.h"

namespace lt {

namespace {

std::string Describe(const AudioSource& s, float delay) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " pitch %.2f delay %.2f", static_cast<double>(s.pitch), static_cast<double>(delay));
    return (s.clipName.empty() ? std::string("(no clip)") : s.clipName) + buf;
}

}  // namespace

void AudioSource::PlayDelayed(float seconds) {
    Engine& engine = GetEngine();
    // NaN fails the comparison too, so it becomes 0 like a negative delay.
    const float delay = seconds > 0.0f ? seconds : 0.0f;
    Stop();
    engine.Trace("sound", Describe(*this, delay));
    // Without a mixer the source still keeps the sound's time, as a player would hear it.
    const double now = engine.GetTime().time;
    const double length = clip ? clip->Seconds() : 0.0;
    startsAt_ = now + delay;
    // A 3 s clip at pitch 0.5 lasts 6 s; the floor keeps the divisor above zero.
    endsAt_ = loop ? 1e300 : startsAt_ + length / (pitch > Mixer::kMinPitch ? pitch : Mixer::kMinPitch);
    if (Mixer* mixer = engine.GetMixer(); mixer != nullptr && clip) {
        voice_ = mixer->Play(clip, group, volume, pitch, delay, loop);
    }
}

void AudioSource::Stop() {
    if (voice_ != kNoVoice) {
        if (Mixer* mixer = GetEngine().GetMixer()) mixer->Stop(voice_);
        voice_ = kNoVoice;
    }
    startsAt_ = -1.0;
    endsAt_ = -1.0;
}

bool AudioSource::IsPlaying() const {
    if (voice_ != kNoVoice) {
        if (const Mixer* mixer = GetEngine().GetMixer()) return mixer->IsPlaying(voice_);
    }
    return startsAt_ >= 0.0 && GetEngine().GetTime().time < endsAt_;
}

}  // namespace lt
