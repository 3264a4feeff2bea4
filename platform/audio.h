// The sound mixer: clips, voices, the two mixer groups and the listener volume.
//
// Every sound of the game is a mono clip at 48000 Hz. Playing a clip makes a voice; a voice
// belongs to one of two groups, music or effects, whose levels are the mixer's exposed
// parameters "Music" and "sfxs" in decibels (−80 dB or lower is silence, 0 dB full level). The
// listener volume (0 to 1) scales everything, which is how pause and the tutorials mute the
// game.
//
// Time runs in output samples. Either an audio device calls Mix from its own thread, or,
// when there is no device, the engine calls Advance once per frame; both move the same
// voices, so IsPlaying is right in a window and in a headless run alike. While a device
// drives the mixer (SetDeviceDriven), Advance does nothing, so the engine may call it every
// frame without caring which case it is in.
//
// Threading: the game calls every operation from its main thread; the device calls Mix from
// its audio thread. One mutex guards the mixer's state. Main-thread operations hold it for a
// few hundred nanoseconds; Mix holds it for one buffer's rendering (a few microseconds per
// voice). The audio thread never allocates or frees: voices live in storage reserved up
// front, and finished voices (with their clip references) are removed on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lt {

inline constexpr int kAudioSampleRate = 48000;

// A mono sound at kAudioSampleRate, shared between voices and never changed once made.
//
// A clip may be made when it is first needed: its length is known from the start, its
// samples once Make has run. The mixer makes a clip when it is played with a sound device
// (or when a device takes over voices already playing); a front end may make them ahead in
// idle time (SoundBank::MakeNext). A run without a sound device never makes one: its voices
// keep time by the length alone. Clips are made on the game's main thread only, before any
// voice that needs their samples reaches the audio thread.
struct AudioClip {
    std::string name;
    // A clip given its samples at once keeps them here, as they are.
    mutable std::vector<float> samples;
    // A clip made later keeps them in 16-bit levels instead (full scale 32767), half the
    // memory of floats: the music alone is 20 seconds of them. Filled by Make, hence
    // mutable: the clip is shared as const, and making it does not change what it is.
    mutable std::vector<int16_t> levels;
    bool loop = false;  // the default for voices that play it
    static constexpr float kLevelScale = 1.0f / 32767.0f;

    AudioClip() = default;
    // A clip whose `frames` samples `make` returns when it is first needed.
    AudioClip(std::string clipName, int64_t frames, bool looping, std::function<std::vector<float>()> make);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The length in samples, made or not.
    int64_t Frames() const { return made_.load(std::memory_order_acquire) ? static_cast<int64_t>(SampleCount()) : frames_; }
    // The samples once Made(), from whichever store holds them.
    size_t SampleCount() const { return levels.empty() ? samples.size() : levels.size(); }
    float Sample(size_t i) const { return levels.empty() ? samples[i] : static_cast<float>(levels[i]) * kLevelScale; }
    std::vector<float> Samples() const;
    // The memory the samples take.
    size_t Bytes() const { return samples.size() * sizeof(float) + levels.size() * sizeof(int16_t); }
    double Seconds() const { return static_cast<double>(Frames()) / kAudioSampleRate; }
    bool Made() const { return made_.load(std::memory_order_acquire); }
    // Makes the samples if they are still to be made (on the main thread).
    void Make() const;

private:
    int64_t frames_ = 0;
    mutable std::function<std::vector<float>()> make_;
    mutable std::atomic<bool> made_{true};
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

enum class AudioGroup { Sfx, Music };

using VoiceId = uint64_t;
inline constexpr VoiceId kNoVoice = 0;

// One call of Play, as recorded for tests and headless reports.
struct PlayEvent {
    std::string clip;
    AudioGroup group = AudioGroup::Sfx;
    float volume = 1.0f;
    float pitch = 1.0f;
    double delay = 0.0;  // seconds
    double time = 0.0;   // mixer time of the call, seconds
    VoiceId voice = kNoVoice;
};

class Mixer {
public:
    static constexpr int kMaxVoices = 64;
    static constexpr float kSilentDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;
    static constexpr size_t kMaxEvents = 4096;

    Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // 10^(dB/20), and exactly 0 at kSilentDb or below.
    static float DbToGain(float dB);

    // --- exposed levels, "Music" and "sfxs" ---
    // False (and nothing changes) for an unknown name or a value that is not a number;
    // levels are clamped to [kSilentDb, kMaxDb].
    bool SetFloat(const std::string& name, float dB);
    bool GetFloat(const std::string& name, float& dB) const;

    void SetListenerVolume(float volume);  // clamped to [0, 1]
    float ListenerVolume() const;

    // --- voices ---
    // Starts the clip after delaySeconds (counted in output samples), looping as the clip
    // says or as `loop` says. Volume is clamped to [0, 1] and pitch to [kMinPitch,
    // kMaxPitch]; a pitch below 1 plays slower and lower. Returns kNoVoice for a missing or
    // empty clip. When all voices are taken, the oldest effect makes room (music only when
    // every voice is music).
    VoiceId Play(const AudioClipPtr& clip, AudioGroup group, float volume = 1.0f,
                 float pitch = 1.0f, double delaySeconds = 0.0);
    VoiceId Play(const AudioClipPtr& clip, AudioGroup group, float volume, float pitch,
                 double delaySeconds, bool loop);
    // The voice ends at once for IsPlaying; its sound fades out over a few milliseconds.
    void Stop(VoiceId voice);
    void StopAll();
    // True from Play (also while its delay runs) until the clip ends or the voice is stopped.
    bool IsPlaying(VoiceId voice) const;
    void SetVolume(VoiceId voice, float volume);
    void SetPitch(VoiceId voice, float pitch);
    void SetLooping(VoiceId voice, bool loop);
    int PlayingCount() const;

    // --- time ---
    // Renders frames of interleaved output into out (every channel gets the same mono mix)
    // and moves the voices on. Levels glide to new values over a few milliseconds, and a
    // limiter with a soft clip keeps the output within [−1, 1] however many voices sound.
    void Mix(float* out, int frames, int channels);
    // Moves the voices on by seconds without output; does nothing while device-driven.
    void Advance(double seconds);
    void SetDeviceDriven(bool driven);
    bool IsDeviceDriven() const;
    double Time() const;  // seconds of output rendered or advanced

    // --- recorded plays (main thread), the latest kMaxEvents ---
    std::vector<PlayEvent> Events() const;
    void ClearEvents();

private:
    struct Voice {
        VoiceId id = kNoVoice;
        AudioClipPtr clip;
        AudioGroup group = AudioGroup::Sfx;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        int64_t delay = 0;    // output samples before the first one sounds
        double position = 0;  // in clip samples
        float gain = 0.0f;    // current gain, gliding to the target
        float fade = 1.0f;    // 1 while playing, falls to 0 after Stop
        bool stopping = false;
        bool done = false;
    };

    static constexpr int kChunk = 1024;

    Voice* FindLocked(VoiceId voice);
    const Voice* FindLocked(VoiceId voice) const;
    float TargetGainLocked(const Voice& voice) const;
    void PruneLocked();
    void MakeRoomLocked();
    void RenderVoiceLocked(Voice& voice, float* mix, int frames);
    void AdvanceVoiceLocked(Voice& voice, int64_t samples);
    void LimitLocked(float* mix, int frames);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;   // capacity kMaxVoices, reserved once
    std::vector<float> scratch_;  // kChunk samples, the mono mix of one chunk
    VoiceId nextVoice_ = 1;
    float musicDb_ = 0.0f;
    float sfxDb_ = 0.0f;
    float listener_ = 1.0f;
    float limiterGain_ = 1.0f;
    int64_t clock_ = 0;           // output samples
    double advanceRemainder_ = 0; // fraction of a sample left over by Advance
    bool deviceDriven_ = false;
    bool warnedFull_ = false;
    std::deque<PlayEvent> events_;
};

}  // namespace lt
