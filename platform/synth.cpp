#include "platform/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/log.h"

namespace lt {

namespace {

constexpr double kRate = kAudioSampleRate;
constexpr double kTwoPi = 6.283185307179586;

// --- oscillators ---------------------------------------------------------------------------

// Sine by table with linear interpolation, addressed by a 32-bit phase that wraps by itself:
// far cheaper than std::sin and accurate to about 1e-6.
constexpr int kTableBits = 12;
constexpr uint32_t kTableSize = 1u << kTableBits;
constexpr int kTableShift = 32 - kTableBits;
constexpr float kFracScale = 1.0f / static_cast<float>(1u << kTableShift);

const std::array<float, kTableSize + 1>& SineTable() {
    static const auto table = [] {
        std::array<float, kTableSize + 1> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            t[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / kTableSize));
        }
        return t;
    }();
    return table;
}

inline float Sine(const float* table, uint32_t phase) {
    const uint32_t i = phase >> kTableShift;
    const float frac = static_cast<float>(phase & ((1u << kTableShift) - 1)) * kFracScale;
    return table[i] + (table[i + 1] - table[i]) * frac;
}

// The phase step of a frequency at a sample rate, in 32-bit turns per sample.
double PhaseStep(double hz, double rate) { return hz / rate * 4294967296.0; }

// A phase offset in radians as 32-bit turns, wrapping like the phase itself.
inline uint32_t PhaseOffset(float radians) {
    return static_cast<uint32_t>(static_cast<int64_t>(radians * (4294967296.0f / 6.2831853f)));
}

double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Per-sample factor of an exponential decay with time constant tau seconds.
double DecayFactor(double tau, double rate) {
    return tau > 0.0 ? std::exp(-1.0 / (tau * rate)) : 1.0;
}

// --- envelopes -----------------------------------------------------------------------------

// Attack rises as a half cosine; decay falls exponentially (time constant) toward sustain;
// release, from the note's end, falls exponentially and tapers to exactly zero.
struct Adsr {
    double attack = 0.005;
    double decay = 0.2;
    double sustain = 0.0;
    double release = 0.1;
};

std::vector<float> RenderEnvelope(const Adsr& env, double hold, double rate) {
    const auto holdSamples = static_cast<int>(hold * rate);
    const auto releaseSamples = std::max(1, static_cast<int>(env.release * rate));
    const auto attackSamples = std::max(1, static_cast<int>(env.attack * rate));
    std::vector<float> out(static_cast<size_t>(holdSamples + releaseSamples));
    float* const dst = out.data();
    const float* table = SineTable().data();

    const int attackEnd = std::min(attackSamples, holdSamples);
    for (int i = 0; i < attackEnd; ++i) {
        // 0.5 − 0.5·cos(π·t), by the table: cos(π·t) = sin(π·t + π/2).
        const auto turns = static_cast<uint32_t>(2147483648.0 * i / attackSamples) + 1073741824u;
        dst[i] = 0.5f - 0.5f * Sine(table, turns);
    }
    const auto sustain = static_cast<float>(env.sustain);
    const auto fallFactor = static_cast<float>(DecayFactor(env.decay, rate));
    float fall = 1.0f;
    for (int i = attackEnd; i < holdSamples; ++i) {
        dst[i] = sustain + (1.0f - sustain) * fall;
        fall *= fallFactor;
    }
    const double level = holdSamples > 0 ? dst[holdSamples - 1] : 0.0;
    const double tail = DecayFactor(env.release / 5.0, rate);
    double falloff = 1.0;
    for (int i = 0; i < releaseSamples; ++i) {
        const double taper = 1.0 - static_cast<double>(i + 1) / releaseSamples;
        dst[holdSamples + i] = static_cast<float>(level * falloff * taper);
        falloff *= tail;
    }
    return out;
}

// --- tones ---------------------------------------------------------------------------------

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

// Adds one oscillator reading `table` (one cycle, kTableSize + 1 entries) into dst, at a
// steady pitch: the loop that most of the music's time is spent in.
void AddSteady(float* dst, size_t count, const float* table, uint32_t step, float amp) {
    uint32_t phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t k = phase >> kTableShift;
        const float frac = static_cast<float>(phase & ((1u << kTableShift) - 1)) * kFracScale;
        dst[i] += amp * (table[k] + (table[k + 1] - table[k]) * frac);
        phase += step;
    }
}

// The tone's own samples, before its envelope. Steady whole-number partials are summed into
// one cycle first and read as a single oscillator; the others run one by one, and a
// decaying partial stops once it is inaudible.
std::vector<float> RenderPartials(const Tone& tone, size_t count, double rate) {
    std::vector<float> sum(count, 0.0f);
    float* const dst = sum.data();
    const float* sine = SineTable().data();

    // Frequency multiples of the glide and phase offsets of the modulator, per sample.
    std::vector<float> bend;
    if (tone.glide != 1.0) {
        bend.resize(count);
        const double factor = DecayFactor(tone.glideTau, rate);
        double fall = 1.0;
        for (size_t i = 0; i < count; ++i, fall *= factor) {
            bend[i] = static_cast<float>(1.0 + (tone.glide - 1.0) * fall);
        }
    }
    std::vector<uint32_t> offset;
    if (tone.fmIndex != 0.0f || tone.fmIndexEnd != 0.0f) {
        offset.resize(count);
        const double step = PhaseStep(tone.hz * tone.fmRatio, rate);
        const auto factor = static_cast<float>(DecayFactor(tone.fmTau, rate));
        float fall = 1.0f;
        uint32_t phase = 0;
        for (size_t i = 0; i < count; ++i, fall *= factor) {
            const float index = tone.fmIndexEnd + (tone.fmIndex - tone.fmIndexEnd) * fall;
            offset[i] = PhaseOffset(index * Sine(sine, phase));
            phase += static_cast<uint32_t>(step * (bend.empty() ? 1.0f : bend[i]));
        }
    }

    const std::vector<Partial> plain = {Partial{}};
    const std::vector<Partial>& partials = tone.partials.empty() ? plain : tone.partials;
    std::vector<float> harmonics;  // one cycle of the steady whole-number partials
    for (const Partial& partial : partials) {
        const double whole = std::round(partial.ratio);
        const bool steady = partial.tau == 0.0 && offset.empty() && whole >= 1.0 &&
                            std::fabs(partial.ratio - whole) < 1e-9;
        if (steady) {
            if (harmonics.empty()) harmonics.assign(kTableSize + 1, 0.0f);
            const auto n = static_cast<uint32_t>(whole);
            for (uint32_t k = 0; k <= kTableSize; ++k) {
                harmonics[k] += partial.amp * sine[(k * n) % kTableSize];
            }
            continue;
        }
        const double step = PhaseStep(tone.hz * partial.ratio, rate);
        if (bend.empty() && offset.empty() && partial.tau == 0.0) {
            AddSteady(dst, count, sine, static_cast<uint32_t>(step), partial.amp);
            continue;
        }
        const auto factor = static_cast<float>(DecayFactor(partial.tau, rate));
        const float quiet = partial.amp * 1e-5f;
        float amp = partial.amp;
        uint32_t phase = 0;
        for (size_t i = 0; i < count && amp >= quiet; ++i) {
            dst[i] += amp * Sine(sine, phase + (offset.empty() ? 0u : offset[i]));
            phase += static_cast<uint32_t>(bend.empty() ? step : step * bend[i]);
            amp *= factor;
        }
    }
    if (harmonics.empty()) return sum;
    const double step = PhaseStep(tone.hz, rate);
    if (bend.empty()) {
        AddSteady(dst, count, harmonics.data(), static_cast<uint32_t>(step), 1.0f);
        return sum;
    }
    uint32_t phase = 0;
    for (size_t i = 0; i < count; ++i) {
        dst[i] += Sine(harmonics.data(), phase);
        phase += static_cast<uint32_t>(step * bend[i]);
    }
    return sum;
}

// Adds the tone into out, sampled at rate. A wrapping render runs on past the end into the
// beginning, which is how the music's loop stays seamless.
void AddTone(std::vector<float>& out, double rate, const Tone& tone, bool wrap) {
    const std::vector<float> env = RenderEnvelope(tone.env, tone.hold, rate);
    const std::vector<float> wave = RenderPartials(tone, env.size(), rate);
    const size_t size = out.size();
    if (size == 0) return;
    size_t at = static_cast<size_t>(tone.start * rate);
    if (wrap) at %= size;
    if (at >= size) return;
    const float* const w = wave.data();
    const float* const e = env.data();
    const float amp = tone.amp;
    float* dst = out.data() + at;
    size_t done = 0;
    while (done < env.size()) {
        const size_t span = std::min(env.size() - done, size - at);
        for (size_t i = 0; i < span; ++i) dst[i] += w[done + i] * e[done + i] * amp;
        done += span;
        if (!wrap) break;
        at = 0;
        dst = out.data();
    }
}

// Length in seconds that holds every tone to the end of its release.
double ToneEnd(const Tone& tone) { return tone.start + tone.hold + tone.env.release; }

// --- clip helpers ----------------------------------------------------------------------------

void NormalizePeak(std::vector<float>& samples, float peak) {
    float* const data = samples.data();
    const size_t size = samples.size();
    float max = 0.0f;
    for (size_t i = 0; i < size; ++i) max = std::max(max, std::fabs(data[i]));
    if (max <= 0.0f) return;
    const float scale = peak / max;
    for (size_t i = 0; i < size; ++i) data[i] *= scale;
}

// A clip of the bank: its length now, its samples when it is first needed.
AudioClipPtr LaterClip(std::string name, size_t frames, bool loop, std::function<std::vector<float>()> make) {
    return std::make_shared<const AudioClip>(std::move(name), static_cast<int64_t>(frames), loop, std::move(make));
}

// Samples for every tone's whole length.
size_t EffectFrames(const std::vector<Tone>& tones) {
    double end = 0.0;
    for (const Tone& tone : tones) end = std::max(end, ToneEnd(tone));
    return static_cast<size_t>(end * kRate) + 1;
}

AudioClipPtr RenderEffect(std::string name, std::vector<Tone> tones, float peak) {
    const size_t frames = EffectFrames(tones);
    return LaterClip(std::move(name), frames, false, [tones = std::move(tones), frames, peak] {
        std::vector<float> samples(frames, 0.0f);
        for (const Tone& tone : tones) AddTone(samples, kRate, tone, false);
        NormalizePeak(samples, peak);
        return samples;
    });
}

// --- effects -------------------------------------------------------------------------------

// A dot placed: a short FM pluck that drops into its pitch, like a soft pop.
Tone Pluck(double hz, float brightness) {
    Tone t;
    t.hz = hz;
    t.hold = 0.17;
    t.env = {0.002, 0.055, 0.0, 0.06};
    t.partials = {{1.0, 1.0f, 0.0}, {2.0, 0.3f * brightness, 0.03}, {3.0, 0.1f * brightness, 0.015}};
    t.fmRatio = 1.0;
    t.fmIndex = 1.4f * brightness;
    t.fmTau = 0.02;
    t.glide = 1.25;
    t.glideTau = 0.008;
    return t;
}

AudioClipPtr MakePlace() { return RenderEffect("place", {Pluck(MidiHz(77), 1.0f)}, 0.45f); }

AudioClipPtr MakePlaceBlack() {
    return RenderEffect("place_black", {Pluck(MidiHz(74), 0.75f)}, 0.45f);
}

// A struck bell-like note for the result motifs.
Tone Bell(double hz, double start, double hold, double decay, float amp) {
    Tone t;
    t.hz = hz;
    t.start = start;
    t.hold = hold;
    t.amp = amp;
    t.env = {0.004, decay, 0.0, 0.3};
    t.partials = {{1.0, 1.0f, 0.0}, {2.0, 0.3f, 0.25}, {3.0, 0.12f, 0.12}};
    t.fmRatio = 1.0;
    t.fmIndex = 0.8f;
    t.fmIndexEnd = 0.1f;
    t.fmTau = 0.15;
    return t;
}

// White's win, a rising major arpeggio. The game plays it at pitch 0.8, where it sounds as
// F A C of the music's key, and at 0.6 for the level fanfare (C E G).
AudioClipPtr MakeWhite() {
    const double shift = 1.0 / 0.8;
    std::vector<Tone> tones = {
        Bell(MidiHz(77) * shift, 0.00, 0.15, 0.35, 1.0f),
        Bell(MidiHz(81) * shift, 0.10, 0.15, 0.35, 0.95f),
        Bell(MidiHz(84) * shift, 0.20, 0.50, 0.60, 1.0f),
    };
    Tone warmth = Bell(MidiHz(65) * shift, 0.20, 0.45, 0.5, 0.35f);
    warmth.partials = {{1.0, 1.0f, 0.0}};
    warmth.fmIndex = 0.3f;
    tones.push_back(warmth);
    return RenderEffect("white", tones, 0.5f);
}

// Black's win, a falling D minor motif (at pitch 0.8) with a hollow, odd-partial tone.
AudioClipPtr MakeBlack() {
    const double shift = 1.0 / 0.8;
    std::vector<Tone> tones;
    const int notes[3] = {69, 65, 62};
    for (int i = 0; i < 3; ++i) {
        Tone t = Bell(MidiHz(notes[i]) * shift, 0.16 * i, i == 2 ? 0.6 : 0.2, i == 2 ? 0.7 : 0.4, 1.0f);
        t.partials = {{1.0, 1.0f, 0.0}, {3.0, 0.18f, 0.5}, {5.0, 0.05f, 0.2}};
        t.fmIndex = 0.5f;
        t.fmIndexEnd = 0.05f;
        t.env.attack = 0.01;
        tones.push_back(t);
    }
    return RenderEffect("black", tones, 0.5f);
}

// A draw: a soft marimba-like falling fourth, C to G, neither bright nor dark.
AudioClipPtr MakeDraw() {
    std::vector<Tone> tones;
    const int notes[2] = {72, 67};
    for (int i = 0; i < 2; ++i) {
        Tone t;
        t.hz = MidiHz(notes[i]);
        t.start = 0.2 * i;
        t.hold = 0.28;
        t.env = {0.003, 0.18, 0.0, 0.15};
        t.partials = {{1.0, 1.0f, 0.0}, {4.0, 0.12f, 0.03}, {2.0, 0.1f, 0.08}};
        tones.push_back(t);
    }
    return RenderEffect("draw", tones, 0.5f);
}

// A blocked spot: two short buzzing thuds, "uh-uh".
AudioClipPtr MakeShake() {
    std::vector<Tone> tones;
    for (int i = 0; i < 2; ++i) {
        Tone t;
        t.hz = 110.0;
        t.start = 0.12 * i;
        t.hold = 0.085;
        t.amp = i == 0 ? 1.0f : 0.8f;
        t.env = {0.003, 0.05, 0.0, 0.04};
        t.partials = {{1.0, 1.0f, 0.0}, {2.0, 0.5f, 0.05}, {3.0, 0.35f, 0.04}, {4.0, 0.2f, 0.03},
                      {5.0, 0.12f, 0.02}};
        t.fmRatio = 1.0;
        t.fmIndex = 2.0f;
        t.fmIndexEnd = 0.6f;
        t.fmTau = 0.04;
        t.glide = 1.5;
        t.glideTau = 0.02;
        tones.push_back(t);
    }
    return RenderEffect("shake", tones, 0.5f);
}

// A level chosen: band-passed noise sweeping upward, then a chime. The game plays it at
// pitch 0.7, where the chime sounds as A and E.
std::vector<float> RenderLevelStart(const std::vector<Tone>& tones, size_t frames) {
    std::vector<float> samples(frames, 0.0f);

    // The whoosh: a state-variable band-pass whose centre rises from 300 Hz to 3 kHz.
    const double sweep = 0.5;
    const auto sweepSamples = static_cast<int>(sweep * kRate);
    const std::vector<float> env = RenderEnvelope({0.3, 0.08, 0.0, 0.2}, sweep - 0.2, kRate);
    uint32_t noise = 0x9E3779B9u;
    double low = 0.0;
    double band = 0.0;
    const double q = 1.0 / 3.0;
    for (int i = 0; i < sweepSamples && i < static_cast<int>(env.size()); ++i) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double white = static_cast<double>(noise) / 2147483648.0 - 1.0;
        const double centre = 300.0 * std::pow(10.0, static_cast<double>(i) / sweepSamples);
        const double f = 2.0 * std::sin(kTwoPi * 0.5 * centre / kRate);
        low += f * band;
        const double high = white - low - q * band;
        band += f * high;
        samples[static_cast<size_t>(i)] += static_cast<float>(band * 0.35) * env[static_cast<size_t>(i)];
    }
    for (const Tone& tone : tones) AddTone(samples, kRate, tone, false);
    NormalizePeak(samples, 0.5f);
    return samples;
}

AudioClipPtr MakeLevelStart() {
    const double shift = 1.0 / 0.7;
    std::vector<Tone> tones = {
        Bell(MidiHz(81) * shift, 0.38, 0.4, 0.5, 0.55f),
        Bell(MidiHz(88) * shift, 0.42, 0.4, 0.45, 0.3f),
    };
    const size_t frames = EffectFrames(tones);
    return LaterClip("levelstart", frames, false,
                     [tones = std::move(tones), frames] { return RenderLevelStart(tones, frames); });
}

// A button: a bright, very short click over a small body.
AudioClipPtr MakeTap() {
    Tone click;
    click.hz = 1600.0;
    click.hold = 0.02;
    click.env = {0.0008, 0.006, 0.0, 0.03};
    click.partials = {{1.0, 1.0f, 0.0}, {2.0, 0.3f, 0.004}};
    Tone body;
    body.hz = 800.0;
    body.hold = 0.03;
    body.amp = 0.7f;
    body.env = {0.0008, 0.012, 0.0, 0.03};
    body.glide = 1.3;
    body.glideTau = 0.003;
    return RenderEffect("tap", {click, body}, 0.4f);
}

// A tap that places nothing: a soft knock, low and short, that says "not there" without the
// blocked spot's buzz. The game plays it quietly.
AudioClipPtr MakeMiss() {
    Tone knock;
    knock.hz = MidiHz(57);
    knock.hold = 0.04;
    knock.env = {0.002, 0.035, 0.0, 0.05};
    knock.partials = {{1.0, 1.0f, 0.0}, {2.76, 0.25f, 0.015}};
    knock.glide = 1.2;
    knock.glideTau = 0.01;
    return RenderEffect("miss", {knock}, 0.45f);
}

// Two heads meet: a tiny glint, two high partials struck together, in the music's key (C).
AudioClipPtr MakeMeet() {
    Tone glint;
    glint.hz = MidiHz(96);
    glint.hold = 0.03;
    glint.env = {0.001, 0.04, 0.0, 0.08};
    glint.partials = {{1.0, 1.0f, 0.0}, {1.5, 0.4f, 0.03}};
    glint.fmRatio = 2.0;
    glint.fmIndex = 0.6f;
    glint.fmIndexEnd = 0.0f;
    glint.fmTau = 0.02;
    return RenderEffect("meet", {glint}, 0.45f);
}

// --- music ---------------------------------------------------------------------------------

// The menu music: F major at 96 beats a minute, eight bars of 2.5 s, soft pads over a sine
// bass with an electric-piano melody and its echo. Everything is rendered around a circle
// of exactly the loop's length, so tails that ring past the end sound at the beginning and
// the loop has no seam.
//
// Pads and bass hold nothing above about 1 kHz and are rendered at a quarter of the output
// rate, the melody at half; both are then interpolated up. That keeps the music's making to
// a few milliseconds.
constexpr double kBeat = 60.0 / 96.0;
constexpr double kBar = 4.0 * kBeat;
constexpr int kBars = 8;
constexpr int kLoopSamples = static_cast<int>(kBars * kBar * kAudioSampleRate);  // 960000
constexpr int kPadDivider = 4;
constexpr int kMelodyDivider = 2;

struct Chord {
    int bar;
    int bars;
    std::array<int, 4> notes;
};

constexpr Chord kChords[] = {
    {0, 2, {53, 57, 60, 64}},  // Fmaj7
    {2, 2, {50, 57, 60, 65}},  // Dm7
    {4, 2, {46, 53, 57, 62}},  // Bbmaj7
    {6, 1, {48, 55, 60, 65}},  // Csus4
    {7, 1, {48, 55, 60, 64}},  // C
};

constexpr int kBass[kBars] = {41, 41, 38, 38, 34, 34, 36, 36};

struct Note {
    double beat;
    double beats;
    int note;
};

constexpr Note kMelody[] = {
    {0, 1, 69}, {1, 1, 72}, {2, 2, 76},     // A C E
    {4, 1, 74}, {5, 1, 72}, {6, 2, 69},     // D C A
    {8, 1, 65}, {9, 1, 69}, {10, 2, 74},    // F A D
    {12, 3, 72},                            // C
    {16, 1, 70}, {17, 1, 74}, {18, 2, 77},  // Bb D F
    {20, 1, 76}, {21, 1, 74}, {22, 2, 69},  // E D A
    {24, 1, 67}, {25, 1, 72}, {26, 2, 77},  // G C F
    {28, 1, 76}, {29, 1, 74}, {30, 1, 72},  // E D C
};

void AddPads(std::vector<float>& out, double rate) {
    for (const Chord& chord : kChords) {
        for (const int note : chord.notes) {
            Tone t;
            t.hz = MidiHz(note);
            t.start = chord.bar * kBar;
            t.hold = chord.bars * kBar;
            t.amp = 0.16f;
            t.env = {1.0, 2.0, 0.7, 1.6};
            // A second fundamental a few cents sharp beats slowly against the first.
            t.partials = {{1.0, 1.0f, 0.0}, {1.003, 0.7f, 0.0}, {2.0, 0.28f, 0.0}, {3.0, 0.1f, 0.0}};
            AddTone(out, rate, t, true);
        }
    }
}

void AddBass(std::vector<float>& out, double rate) {
    for (int bar = 0; bar < kBars; ++bar) {
        Tone t;
        t.hz = MidiHz(kBass[bar]);
        t.start = bar * kBar;
        t.hold = kBar - 0.15;
        t.amp = 0.32f;
        t.env = {0.04, 1.2, 0.5, 0.5};
        t.partials = {{1.0, 1.0f, 0.0}, {2.0, 0.25f, 0.0}, {3.0, 0.06f, 0.0}};
        AddTone(out, rate, t, true);
    }
}

void AddMelody(std::vector<float>& out, double rate) {
    for (const Note& n : kMelody) {
        Tone t;
        t.hz = MidiHz(n.note);
        t.start = n.beat * kBeat;
        t.hold = n.beats * kBeat;
        t.amp = 0.2f;
        t.env = {0.006, 0.9, 0.0, 0.5};
        t.partials = {{1.0, 1.0f, 0.0}, {4.0, 0.05f, 0.08}};
        t.fmRatio = 1.0;
        t.fmIndex = 1.2f;
        t.fmIndexEnd = 0.15f;
        t.fmTau = 0.35;
        AddTone(out, rate, t, true);
    }
}

// Adds a darkening feedback echo of the signal to itself, around the circle. Two turns let
// the echoes of the loop's last notes reach its first bars; after that they have died away.
void AddCircularEcho(std::vector<float>& samples, double rate, double delaySeconds,
                     float feedback, float wet) {
    const size_t size = samples.size();
    const auto delay = static_cast<size_t>(delaySeconds * rate);
    std::vector<float> echo(size, 0.0f);
    const float* const dry = samples.data();
    float* const wetLine = echo.data();
    const float damp = 0.5f;
    float low = 0.0f;
    for (int turn = 0; turn < 2; ++turn) {
        for (size_t i = 0; i < size; ++i) {
            const size_t from = i >= delay ? i - delay : i + size - delay;
            low += (dry[from] + feedback * wetLine[from] - low) * damp;
            wetLine[i] = low;
        }
    }
    for (size_t i = 0; i < size; ++i) samples[i] += wet * wetLine[i];
}

// Adds a circular signal sampled `divider` times slower into out, by Catmull-Rom
// interpolation, which keeps the images of the low-rate signal faint.
void AddUpsampled(std::vector<float>& out, const std::vector<float>& low, int divider) {
    const size_t size = low.size();
    const float* const src = low.data();
    float* dst = out.data();
    std::vector<float> at(static_cast<size_t>(divider));
    for (int k = 0; k < divider; ++k) at[static_cast<size_t>(k)] = static_cast<float>(k) / static_cast<float>(divider);
    for (size_t i = 0; i < size; ++i) {
        const float p0 = src[i == 0 ? size - 1 : i - 1];
        const float p1 = src[i];
        const float p2 = src[i + 1 < size ? i + 1 : i + 1 - size];
        const float p3 = src[i + 2 < size ? i + 2 : i + 2 - size];
        const float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
        const float b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c = -0.5f * p0 + 0.5f * p2;
        for (int k = 0; k < divider; ++k) {
            const float t = at[static_cast<size_t>(k)];
            *dst++ += ((a * t + b) * t + c) * t + p1;
        }
    }
}

// Starts the loop at the quietest spot of its first 10 ms, so that the first play begins at
// silence as well as the loop being seamless.
void StartAtQuietSpot(std::vector<float>& samples) {
    const size_t size = samples.size();
    size_t best = 0;
    float bestLevel = 1e9f;
    for (size_t i = 0; i < static_cast<size_t>(0.01 * kRate); ++i) {
        const float level = std::fabs(samples[i]) + std::fabs(samples[(i + size - 1) % size]);
        if (level < bestLevel) {
            bestLevel = level;
            best = i;
        }
    }
    std::vector<float> turned(size);
    std::copy(samples.data() + best, samples.data() + size, turned.data());
    std::copy(samples.data(), samples.data() + best, turned.data() + (size - best));
    samples.swap(turned);
}

std::vector<float> RenderMusic() {
    std::vector<float> samples(kLoopSamples, 0.0f);

    std::vector<float> pads(kLoopSamples / kPadDivider, 0.0f);
    const double padRate = kRate / kPadDivider;
    AddPads(pads, padRate);
    AddBass(pads, padRate);
    AddUpsampled(samples, pads, kPadDivider);

    std::vector<float> melody(kLoopSamples / kMelodyDivider, 0.0f);
    const double melodyRate = kRate / kMelodyDivider;
    AddMelody(melody, melodyRate);
    AddCircularEcho(melody, melodyRate, 0.75 * kBeat, 0.32f, 0.4f);
    AddUpsampled(samples, melody, kMelodyDivider);

    NormalizePeak(samples, 0.5f);
    StartAtQuietSpot(samples);
    return samples;
}

AudioClipPtr MakeMusic() { return LaterClip("music", kLoopSamples, true, RenderMusic); }

}  // namespace

SoundBank SoundBank::Generate(SoundMaking making) {
    SoundBank bank;
    // In the order a player first hears them: the buttons and the menu's music first.
    for (AudioClipPtr clip : {MakeTap(), MakeMusic(), MakeLevelStart(), MakePlace(), MakePlaceBlack(), MakeMiss(),
                              MakeShake(), MakeMeet(), MakeWhite(), MakeBlack(), MakeDraw()}) {
        if (making == SoundMaking::Now) clip->Make();
        bank.order_.push_back(clip);
        bank.Add(std::move(clip));
    }
    return bank;
}

bool SoundBank::MakeNext() const {
    for (const AudioClipPtr& clip : order_) {
        if (clip->Made()) continue;
        clip->Make();
        return true;
    }
    return false;
}

bool SoundBank::AllMade() const {
    return std::all_of(order_.begin(), order_.end(), [](const AudioClipPtr& clip) { return clip->Made(); });
}

AudioClipPtr SoundBank::Get(std::string_view name) const {
    const auto it = clips_.find(name);
    if (it == clips_.end()) {
        Log::Warning("audio: the sound bank has no clip named " + std::string(name));
        return nullptr;
    }
    return it->second;
}

bool SoundBank::Has(std::string_view name) const { return clips_.find(name) != clips_.end(); }

std::vector<std::string> SoundBank::Names() const {
    std::vector<std::string> names;
    names.reserve(clips_.size());
    for (const auto& entry : clips_) names.push_back(entry.first);
    return names;
}

void SoundBank::Add(AudioClipPtr clip) {
    if (!clip) return;
    const std::string name = clip->name;
    clips_[name] = std::move(clip);
}

}  // namespace lt
