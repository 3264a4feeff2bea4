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
    const double now = engine.GetTime().time;
    startsAt_ = now + (seconds > 0.0f ? seconds : 0.0f);
    const double length = 0.5;  // until the mixer tells the clip's own length
    endsAt_ = loop ? 1e300 : startsAt_ + length / (pitch > 0.01f ? pitch : 0.01f);
    engine.Trace("sound", Describe(*this, seconds));
}

void AudioSource::Stop() {
    startsAt_ = -1.0;
    endsAt_ = -1.0;
}

bool AudioSource::IsPlaying() const {
    const double now = GetEngine().GetTime().time;
    return startsAt_ >= 0.0 && now < endsAt_;
}

}  // namespace lt
