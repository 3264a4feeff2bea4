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

// Per-sample factor of an exponential decay with time constant tau seconds.
double DecayFactor(double tau, double rate) {
    return tau > 0.0 ? std::exp(-1.0 / (tau * rate)) : 1.0;
}

// --- tones (Adsr, Partial and Tone are in synth.h) ----------------------------------------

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

}  // namespace

double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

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

// --- loops ----------------------------------------------------------------------------------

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

void SoundBank::AddToMake(AudioClipPtr clip, SoundMaking making) {
    if (!clip) return;
    if (making == SoundMaking::Now) clip->Make();
    order_.push_back(clip);
    Add(std::move(clip));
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
