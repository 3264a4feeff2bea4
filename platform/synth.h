// The engine's synthesiser: sounds made from code, so that no sound files ship. Notes of
// sine partials under envelopes (optionally phase-modulated, sliding into their pitch),
// clips that know their length at once and make their samples when first needed (see
// AudioClip), loops rendered around a circle so they have no seam, and the bank a game
// keeps its clips in. The game's own sounds and music are the game's (presentation/
// game_sounds.h).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace lt {

// The frequency of a MIDI note (69 is A at 440 Hz).
double MidiHz(int note);

// Attack rises as a half cosine; decay falls exponentially (time constant) toward sustain;
// release, from the note's end, falls exponentially and tapers to exactly zero.
struct Adsr {
    double attack = 0.005;
    double decay = 0.2;
    double sustain = 0.0;
    double release = 0.1;
};


struct Partial {
    double ratio = 1.0;  // of the tone's frequency
    float amp = 1.0f;
    double tau = 0.0;    // extra decay of this partial alone, seconds; 0 for none
};

// One note: a sum of sine partials under an envelope, optionally phase-modulated (FM) and
// sliding into its pitch from above.
struct Tone {
    double hz = 440.0;
    double start = 0.0;  // seconds into the clip
    double hold = 0.2;   // seconds before the release begins
    float amp = 1.0f;
    Adsr env;
    std::vector<Partial> partials;  // none: a plain sine
    double fmRatio = 1.0;
    float fmIndex = 0.0f;     // radians at the start
    float fmIndexEnd = 0.0f;  // radians it settles to
    double fmTau = 0.1;
    double glide = 1.0;       // starting frequency as a multiple of hz
    double glideTau = 0.01;
};

// The envelope of a note held for `hold` seconds, then released, at `rate` samples a second.
std::vector<float> RenderEnvelope(const Adsr& env, double hold, double rate);
// Adds the tone into out, sampled at rate. A wrapping render runs on past the end into the
// beginning, which is how a loop stays seamless.
void AddTone(std::vector<float>& out, double rate, const Tone& tone, bool wrap);
// Length in seconds that holds the tone to the end of its release.
double ToneEnd(const Tone& tone);

// Scales the samples so that their largest magnitude is `peak` (silence stays silent).
void NormalizePeak(std::vector<float>& samples, float peak);
// A clip of a bank: its length now, its samples when it is first needed.
AudioClipPtr LaterClip(std::string name, size_t frames, bool loop, std::function<std::vector<float>()> make);
// Samples at the output rate for every tone's whole length.
size_t EffectFrames(const std::vector<Tone>& tones);
// A clip of the tones, at the output rate, normalised to `peak`.
AudioClipPtr RenderEffect(std::string name, std::vector<Tone> tones, float peak);

// Adds a darkening feedback echo of a circular signal to itself, around the circle.
void AddCircularEcho(std::vector<float>& samples, double rate, double delaySeconds, float feedback, float wet);
// Adds a circular signal sampled `divider` times slower into out (which is `divider` times
// longer), by Catmull-Rom interpolation.
void AddUpsampled(std::vector<float>& out, const std::vector<float>& low, int divider);
// Turns a loop to start at the quietest spot of its first 10 ms.
void StartAtQuietSpot(std::vector<float>& samples);

enum class SoundMaking {
    Now,         // every clip made at once (tools that listen to them, tests)
    OnFirstUse,  // each clip made when first played with a device, or by MakeNext
};

class SoundBank {
public:
    SoundBank() = default;

    // Adds a clip the bank makes ahead (MakeNext), in the order added: made at once when
    // `making` says so.
    void AddToMake(AudioClipPtr clip, SoundMaking making);

    // Makes the next clip still to be made, in the order they were added to be made: for a
    // front end's idle time. False when every clip is made. On the main thread only.
    bool MakeNext() const;
    bool AllMade() const;

    // nullptr (and a warning in the log) for a name the bank does not hold.
    AudioClipPtr Get(std::string_view name) const;
    bool Has(std::string_view name) const;
    std::vector<std::string> Names() const;
    void Add(AudioClipPtr clip);

private:
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
    std::vector<AudioClipPtr> order_;  // the clips to make ahead, in the order MakeNext makes them
};

}  // namespace lt
