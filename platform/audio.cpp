#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace lt {

namespace {

// Levels glide with a 4 ms time constant: quick enough to follow a per-frame fade, slow
// enough that a jump of the music level or the listener volume makes no click.
const float kGlide = 1.0f - std::exp(-1.0f / (0.004f * kAudioSampleRate));
// A stopped voice fades out over 5 ms rather than being cut mid-wave.
constexpr float kStopFadeStep = 1.0f / (0.005f * kAudioSampleRate);

// The limiter pulls the mix under kLimit with a 0.5 ms attack and lets go over 150 ms; the
// soft clip after it catches what the attack lets through, so the output never leaves
// [−1, 1]. Below kKnee the signal passes untouched.
constexpr float kLimit = 0.89f;  // about −1 dBFS
constexpr float kKnee = 0.8f;
const float kLimiterAttack = 1.0f - std::exp(-1.0f / (0.0005f * kAudioSampleRate));
const float kLimiterRelease = 1.0f - std::exp(-1.0f / (0.15f * kAudioSampleRate));

constexpr double kMaxDelaySeconds = 86400.0;

float SoftClip(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float y = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
    return std::copysign(std::min(y, 1.0f), x);
}

const char* GroupName(AudioGroup group) { return group == AudioGroup::Music ? "music" : "sfx"; }

}  // namespace

Mixer::Mixer() : scratch_(kChunk, 0.0f) { voices_.reserve(kMaxVoices); }

float Mixer::DbToGain(float dB) {
    if (!(dB > kSilentDb)) return 0.0f;  // also NaN
    return std::pow(10.0f, std::min(dB, kMaxDb) / 20.0f);
}

bool Mixer::SetFloat(const std::string& name, float dB) {
    if (!std::isfinite(dB)) {
        Log::Warning("audio: mixer level " + name + " ignores a value that is not a number");
        return false;
    }
    const float level = std::clamp(dB, kSilentDb, kMaxDb);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (name == "Music") {
        musicDb_ = level;
    } else if (name == "sfxs") {
        sfxDb_ = level;
    } else {
        Log::Warning("audio: no mixer level named " + name);
        return false;
    }
    return true;
}

bool Mixer::GetFloat(const std::string& name, float& dB) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (name == "Music") {
        dB = musicDb_;
    } else if (name == "sfxs") {
        dB = sfxDb_;
    } else {
        return false;
    }
    return true;
}

void Mixer::SetListenerVolume(float volume) {
    if (!std::isfinite(volume)) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::ListenerVolume() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return listener_;
}

AudioClip::AudioClip(std::string clipName, int64_t frames, bool looping, std::function<std::vector<float>()> make)
    : name(std::move(clipName)), loop(looping), frames_(std::max<int64_t>(0, frames)), make_(std::move(make)),
      made_(make_ == nullptr) {}

std::vector<float> AudioClip::Samples() const {
    if (levels.empty()) return samples;
    std::vector<float> out(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) out[i] = static_cast<float>(levels[i]) * kLevelScale;
    return out;
}

void AudioClip::Make() const {
    if (Made()) return;
    std::vector<float> made = make_();
    // The length was promised before the samples were made; voices already keep time by it.
    made.resize(static_cast<size_t>(frames_), 0.0f);
    std::vector<int16_t> kept(made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const float v = std::isfinite(made[i]) ? std::clamp(made[i], -1.0f, 1.0f) : 0.0f;
        kept[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    levels = std::move(kept);
    make_ = nullptr;
    made_.store(true, std::memory_order_release);
}

VoiceId Mixer::Play(const AudioClipPtr& clip, AudioGroup group, float volume, float pitch,
                    double delaySeconds) {
    return Play(clip, group, volume, pitch, delaySeconds, clip && clip->loop);
}

VoiceId Mixer::Play(const AudioClipPtr& clip, AudioGroup group, float volume, float pitch,
                    double delaySeconds, bool loop) {
    if (!clip || clip->Frames() <= 0) {
        Log::Warning(std::string("audio: nothing to play on ") + GroupName(group) +
                     (clip ? ": clip " + clip->name + " is empty" : ": no clip"));
        return kNoVoice;
    }
    // What a device is to play must be made first, here on the main thread; a run without
    // a device keeps time by the clip's length and never makes it.
    if (IsDeviceDriven()) clip->Make();
    Voice voice;
    voice.clip = clip;
    voice.group = group;
    voice.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    voice.pitch = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
    voice.loop = loop;
    const double delay = std::isfinite(delaySeconds)
                             ? std::clamp(delaySeconds, 0.0, kMaxDelaySeconds) : 0.0;
    voice.delay = std::llround(delay * kAudioSampleRate);

    const std::lock_guard<std::mutex> lock(mutex_);
    PruneLocked();
    MakeRoomLocked();
    voice.id = nextVoice_++;
    voice.gain = TargetGainLocked(voice);
    voices_.push_back(voice);

    events_.push_back({clip->name, group, voice.volume, voice.pitch, delay,
                       static_cast<double>(clock_) / kAudioSampleRate, voice.id});
    if (events_.size() > kMaxEvents) events_.pop_front();
    return voice.id;
}

void Mixer::Stop(VoiceId voice) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Voice* v = FindLocked(voice)) {
        // A voice still waiting for its start has made no sound to fade.
        if (v->delay > 0) v->done = true;
        v->stopping = true;
    }
    PruneLocked();
}

void Mixer::StopAll() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) {
        if (v.delay > 0) v.done = true;
        v.stopping = true;
    }
    PruneLocked();
}

bool Mixer::IsPlaying(VoiceId voice) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Voice* v = FindLocked(voice);
    return v && !v->done && !v->stopping;
}

void Mixer::SetVolume(VoiceId voice, float volume) {
    if (!std::isfinite(volume)) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Voice* v = FindLocked(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::SetPitch(VoiceId voice, float pitch) {
    if (!std::isfinite(pitch)) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Voice* v = FindLocked(voice)) v->pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

void Mixer::SetLooping(VoiceId voice, bool loop) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Voice* v = FindLocked(voice)) v->loop = loop;
}

int Mixer::PlayingCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) {
        return !v.done && !v.stopping;
    }));
}

void Mixer::Mix(float* out, int frames, int channels) {
    if (!out || frames <= 0 || channels <= 0) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    float* const mix = scratch_.data();
    for (int done = 0; done < frames; done += kChunk) {
        const int count = std::min(kChunk, frames - done);
        std::fill(mix, mix + count, 0.0f);
        for (Voice& voice : voices_) RenderVoiceLocked(voice, mix, count);
        LimitLocked(mix, count);
        float* dst = out + static_cast<size_t>(done) * channels;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) *dst++ = mix[i];
        }
        clock_ += count;
    }
}

void Mixer::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (deviceDriven_) return;
    // Whole samples only, carrying the fraction, so that many short frames add up to the
    // same time as one long one (the tolerance absorbs the rounding of frame lengths such
    // as 1/90 s).
    const double total = seconds * kAudioSampleRate + advanceRemainder_;
    const double whole = std::floor(total + 1e-6);
    advanceRemainder_ = total - whole;
    const auto samples = static_cast<int64_t>(whole);
    for (Voice& voice : voices_) AdvanceVoiceLocked(voice, samples);
    clock_ += samples;
    PruneLocked();
}

void Mixer::SetDeviceDriven(bool driven) {
    if (driven) {
        // A device taking over sounds that were keeping time without one needs them made.
        std::vector<AudioClipPtr> pending;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (deviceDriven_) return;
            for (const Voice& v : voices_) {
                if (!v.done && !v.clip->Made()) pending.push_back(v.clip);
            }
        }
        for (const AudioClipPtr& clip : pending) clip->Make();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    deviceDriven_ = driven;
}

bool Mixer::IsDeviceDriven() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return deviceDriven_;
}

double Mixer::Time() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<double>(clock_) / kAudioSampleRate;
}

std::vector<PlayEvent> Mixer::Events() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return {events_.begin(), events_.end()};
}

void Mixer::ClearEvents() {
    const std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

Mixer::Voice* Mixer::FindLocked(VoiceId voice) {
    for (Voice& v : voices_) {
        if (v.id == voice && !v.done) return &v;
    }
    return nullptr;
}

const Mixer::Voice* Mixer::FindLocked(VoiceId voice) const {
    for (const Voice& v : voices_) {
        if (v.id == voice && !v.done) return &v;
    }
    return nullptr;
}

float Mixer::TargetGainLocked(const Voice& voice) const {
    const float level = DbToGain(voice.group == AudioGroup::Music ? musicDb_ : sfxDb_);
    return voice.volume * level * listener_;
}

void Mixer::PruneLocked() {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return v.done; }),
                  voices_.end());
}

void Mixer::MakeRoomLocked() {
    if (static_cast<int>(voices_.size()) < kMaxVoices) return;
    // Voices are kept in the order they were started, so the first effect is the oldest.
    auto victim = std::find_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return v.group == AudioGroup::Sfx; });
    if (victim == voices_.end()) victim = voices_.begin();
    if (!warnedFull_) {
        Log::Warning("audio: all voices busy; the oldest sound makes room");
        warnedFull_ = true;
    }
    voices_.erase(victim);
}

void Mixer::RenderVoiceLocked(Voice& voice, float* mix, int frames) {
    if (voice.done) return;
    const float target = TargetGainLocked(voice);
    int start = 0;
    if (voice.delay > 0) {
        voice.gain = target;  // it starts at the level of the moment it starts
        if (voice.delay >= frames) {
            voice.delay -= frames;
            return;
        }
        start = static_cast<int>(voice.delay);
        voice.delay = 0;
    }
    if (!voice.clip->Made()) {
        // Not made (a mixer rendered without a device taking it over): silent, on time.
        AdvanceVoiceLocked(voice, frames - start);
        return;
    }
    // The same loop over either store of samples, so that neither pays for the other.
    const auto play = [&](const auto& samples, float scale) {
        const auto length = static_cast<double>(samples.size());
        const size_t last = samples.size() - 1;
        // Between samples the position is always inside the clip: a plain voice ends, and a
        // looping one wraps, the moment it steps past the last sample.
        for (int i = start; i < frames; ++i) {
            const auto index = static_cast<size_t>(voice.position);
            const auto frac = static_cast<float>(voice.position - static_cast<double>(index));
            // Past the last sample a looping clip runs on into its first one, a plain clip into
            // silence.
            const float here = static_cast<float>(samples[index]) * scale;
            const float next = index < last ? static_cast<float>(samples[index + 1]) * scale
                                            : (voice.loop ? static_cast<float>(samples[0]) * scale : 0.0f);
            float value = here + (next - here) * frac;

            voice.gain += (target - voice.gain) * kGlide;
            if (voice.stopping) {
                voice.fade -= kStopFadeStep;
                if (voice.fade <= 0.0f) {
                    voice.done = true;
                    return;
                }
                value *= voice.fade;
            }
            mix[i] += value * voice.gain;
            voice.position += voice.pitch;
            if (voice.position >= length) {
                if (!voice.loop) {
                    voice.done = true;
                    return;
                }
                voice.position = std::fmod(voice.position, length);
            }
        }
    };
    if (voice.clip->levels.empty()) {
        play(voice.clip->samples, 1.0f);
    } else {
        play(voice.clip->levels, AudioClip::kLevelScale);
    }
}

void Mixer::AdvanceVoiceLocked(Voice& voice, int64_t samples) {
    if (voice.done) return;
    if (voice.stopping) {
        voice.done = true;
        return;
    }
    voice.gain = TargetGainLocked(voice);
    if (voice.delay >= samples) {
        voice.delay -= samples;
        return;
    }
    const auto played = static_cast<double>(samples - voice.delay);
    voice.delay = 0;
    const auto length = static_cast<double>(voice.clip->Frames());
    if (voice.loop) {
        voice.position = std::fmod(voice.position + played * voice.pitch, length);
        return;
    }
    // The voice sounds on every output sample whose clip position is still inside the clip.
    const double left = std::ceil((length - voice.position) / voice.pitch);
    if (played >= left) {
        voice.done = true;
    } else {
        voice.position += played * voice.pitch;
    }
}

void Mixer::LimitLocked(float* mix, int frames) {
    for (int i = 0; i < frames; ++i) {
        const float x = std::isfinite(mix[i]) ? mix[i] : 0.0f;
        const float peak = std::fabs(x);
        const float target = peak > kLimit ? kLimit / peak : 1.0f;
        const float rate = target < limiterGain_ ? kLimiterAttack : kLimiterRelease;
        limiterGain_ += (target - limiterGain_) * rate;
        mix[i] = SoftClip(x * limiterGain_);
    }
}

}  // namespace lt
