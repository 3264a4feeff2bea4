#include "presentation/game_sounds.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/synth.h"

namespace lt {

namespace {

constexpr double kRate = kAudioSampleRate;
constexpr double kTwoPi = 6.283185307179586;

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

SoundBank GameSounds(SoundMaking making) {
    SoundBank bank;
    // In the order a player first hears them: the buttons and the menu's music first.
    for (AudioClipPtr clip : {MakeTap(), MakeMusic(), MakeLevelStart(), MakePlace(), MakePlaceBlack(), MakeMiss(),
                              MakeShake(), MakeMeet(), MakeWhite(), MakeBlack(), MakeDraw()}) {
        bank.AddToMake(std::move(clip), making);
    }
    return bank;
}

}  // namespace lt
