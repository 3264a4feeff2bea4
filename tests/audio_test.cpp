/*
 * Drives the mixer and the generated game sounds without a sound device and checks the numbers
 * that come out. Mixer tests build small clips in memory, hand them to Play and then either pull
 * samples through Mix, by way of Render, or move the clock with Advance; both paths must end a
 * voice at the same moment. Constant-valued clips make gain, start and length readable straight
 * from the output, while sine clips show pitch. The sound bank tests share one bank with its
 * sounds already made and compare other banks against it. Tests that count log lines call
 * Log::Clear first, because the log outlives a single test.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/log.h"
#include "platform/synth.h"
#include "presentation/game_sounds.h"

namespace lt {
namespace {

// Sample counts below are written as fractions of this, so kRate / 50 is 20 ms of sound and kRate
// / 10 is 100 ms.
constexpr int kRate = kAudioSampleRate;

// A constant clip turns the output into a direct reading: each sample is value times the gains in
// force. Use a non-zero value where FirstSounding or CountSounding will look at the result, since
// they take zero for silence.
AudioClipPtr Dc(float value, int samples, bool loop = false, std::string name = "dc") {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->samples.assign(static_cast<size_t>(samples), value);
    clip->loop = loop;
    return clip;
}

// The phase is in radians and sets where in the wave the first sample falls; with the default of 0
// the clip starts at zero, so its first sample counts as silent.
AudioClipPtr Sine(float hz, float amp, int samples, float phase = 0.0f) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "sine";
    for (int i = 0; i < samples; ++i) {
        clip->samples.push_back(amp * std::sin(phase + 6.2831853f * hz * static_cast<float>(i) / kRate));
    }
    return clip;
}

// Renders stereo in uneven chunks, so that starts and ends fall inside and across buffers,
// and returns the left channel after checking that the right one matches it.
std::vector<float> Render(Mixer& mixer, int frames, int chunk = 97) {
    std::vector<float> left;
    std::vector<float> buffer;
    for (int done = 0; done < frames; done += chunk) {
        // The last chunk is cut to what remains: 400 frames in chunks of 97 are mixed as four
        // times 97 and then 12, so the mixer's clock moves by exactly the frames asked for.
        const int count = std::min(chunk, frames - done);
        // The buffer is refilled with 99 before each call, far outside full scale, so a sample
        // that Mix left unwritten would stand out instead of passing for silence or for the
        // previous chunk.
        buffer.assign(static_cast<size_t>(count) * 2, 99.0f);
        mixer.Mix(buffer.data(), count, 2);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(buffer[2 * i], buffer[2 * i + 1]);
            left.push_back(buffer[2 * i]);
        }
    }
    return left;
}

// Compares with exact zero, so the mixer must give true zeros before a voice starts. Returns -1
// when nothing sounds, which no expected delay can match.
int FirstSounding(const std::vector<float>& samples) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0.0f) return static_cast<int>(i);
    }
    return -1;
}

// Counts non-zero samples wherever they lie, gaps included, so it measures a clip's length only
// when the clip itself holds no zeros.
int CountSounding(const std::vector<float>& samples) {
    return static_cast<int>(std::count_if(samples.begin(), samples.end(), [](float s) { return s != 0.0f; }));
}

// Counts steps from below zero to zero or above, which a plain tone makes once a cycle; crossings
// divided by the window's seconds give its frequency. The pair at from and from + 1 is the first
// one looked at, and a window reaching past the end is cut to the samples there are.
int RisingZeroCrossings(const std::vector<float>& samples, size_t from, size_t to) {
    int count = 0;
    for (size_t i = from + 1; i < to && i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) ++count;
    }
    return count;
}

// The gain is 10 to the power dB / 20: -20 dB gives 0.1 and 6 dB gives 1.995. At -80 dB that
// formula would still give 0.0001, which the 1e-5 tolerance rejects, so the floor has to be a real
// zero. Just above it, at -79.9 dB, the gain must still be positive.
TEST(AudioMixer, DecibelsMapToGainWithSilenceAtMinus80) {
    struct Case {
        float dB;
        float gain;
    };
    const Case cases[] = {{-80.0f, 0.0f}, {-120.0f, 0.0f}, {0.0f, 1.0f},   {-6.0f, 0.501187f},
                          {-9.0f, 0.354813f}, {-20.0f, 0.1f}, {6.0f, 1.995262f}};
    for (const Case& c : cases) EXPECT_NEAR(Mixer::DbToGain(c.dB), c.gain, 1e-5f) << c.dB << " dB";
    // NaN fails every ordered comparison, so a plain test for "at or below -80" would let it
    // through; it has to come out as silence.
    EXPECT_EQ(Mixer::DbToGain(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_GT(Mixer::DbToGain(-79.9f), 0.0f);
}

TEST(AudioMixer, ExposedLevelsAreMusicAndSfxsOnly) {
    Mixer mixer;
    // Starts at a value other than the expected 0, so the check below proves that GetFloat wrote
    // its result.
    float dB = 1.0f;
    ASSERT_TRUE(mixer.GetFloat("Music", dB));
    EXPECT_EQ(dB, 0.0f);
    EXPECT_TRUE(mixer.SetFloat("Music", -9.0f));
    EXPECT_TRUE(mixer.SetFloat("sfxs", -200.0f));
    ASSERT_TRUE(mixer.GetFloat("Music", dB));
    EXPECT_EQ(dB, -9.0f);
    ASSERT_TRUE(mixer.GetFloat("sfxs", dB));
    EXPECT_EQ(dB, -80.0f);  // clamped to silence

    // Level names are case-sensitive, so "music" is unknown although "Music" exists. Three calls
    // are refused here but two log lines are expected, so the refusals do not all leave a line.
    Log::Clear();
    EXPECT_FALSE(mixer.SetFloat("music", -6.0f));
    EXPECT_FALSE(mixer.SetFloat("Music", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(mixer.GetFloat("Master", dB));
    EXPECT_EQ(Log::Lines().size(), 2u);
    ASSERT_TRUE(mixer.GetFloat("Music", dB));
    EXPECT_EQ(dB, -9.0f);  // untouched by the rejected calls
}

// A clip made later keeps 16-bit levels: what it plays is its made samples to within half a
// level, a level of nothing is silence, and samples past full scale or not numbers at all are
// kept as full scale and silence rather than wrapping round.
TEST(AudioMixer, AClipMadeLaterPlaysItsSamplesFromSixteenBitLevels) {
    std::vector<float> made;
    for (int i = 0; i < 3000; ++i) made.push_back(0.6f * std::sin(6.2831853f * 330.0f * static_cast<float>(i) / kRate));
    // These four samples are the edge cases: past full scale upwards, past it downwards, not a
    // number, and exact zero. A plain conversion to 16 bits could wrap the first two and has no
    // defined result for the third.
    made[10] = 1.7f;
    made[11] = -3.0f;
    made[12] = std::numeric_limits<float>::quiet_NaN();
    made[13] = 0.0f;
    // The function holds its own copy of the samples and returns a fresh copy when called, so the
    // clip does not depend on this test's vector. The length of 3000 is given up front and must
    // agree with what the function returns.
    auto later = std::make_shared<const AudioClip>("later", 3000, false, [made] { return made; });
    later->Make();
    ASSERT_TRUE(later->Made());
    EXPECT_EQ(later->Bytes(), size_t{3000} * sizeof(int16_t));
    ASSERT_EQ(later->SampleCount(), 3000u);
    EXPECT_EQ(later->Sample(10), 1.0f);
    EXPECT_EQ(later->Sample(11), -1.0f);
    EXPECT_EQ(later->Sample(12), 0.0f);
    EXPECT_EQ(later->Sample(13), 0.0f);

    auto plain = std::make_shared<AudioClip>();
    plain->name = "plain";
    plain->samples = made;
    // The float clip gets the edge samples as they should be after conversion, so the two mixes
    // can differ only by the rounding to 16-bit levels.
    plain->samples[10] = 1.0f;
    plain->samples[11] = -1.0f;
    plain->samples[12] = 0.0f;
    Mixer a;
    Mixer b;
    // At pitch 0.75 the read position goes 0, 0.75, 1.5, 2.25, 3, so three outputs in four fall
    // between stored samples and that path is compared as well. The clip then lasts 3000 / 0.75 =
    // 4000 frames, and rendering 4500 takes in its end.
    a.Play(later, AudioGroup::Sfx, 1.0f, 0.75f);
    b.Play(plain, AudioGroup::Sfx, 1.0f, 0.75f);
    const std::vector<float> fromLevels = Render(a, 4500);
    const std::vector<float> fromFloats = Render(b, 4500);
    ASSERT_EQ(fromLevels.size(), fromFloats.size());
    float worst = 0.0f;
    for (size_t i = 0; i < fromLevels.size(); ++i) worst = std::max(worst, std::fabs(fromLevels[i] - fromFloats[i]));
    // Half a level is 0.5 / 32767, about 0.000015; the extra 1e-6 allows for float rounding in the
    // mix.
    EXPECT_LE(worst, 0.5f / 32767.0f + 1e-6f);
    // Two silent renders would also agree, so this makes sure that the stretched clip really
    // sounded.
    EXPECT_GT(CountSounding(fromLevels), 3000);
}

TEST(AudioMixer, DelayedStartIsSampleAccurateAcrossBuffers) {
    // With Render's chunk of 97 frames, a delay of 0 or 96 starts on the first or last frame of
    // the first buffer and 97 on the first frame of the second; the larger ones start several
    // buffers on.
    const int delays[] = {0, 1, 96, 97, 480, 1023, 1024, 1500, 4801};
    for (const int delay : delays) {
        Mixer mixer;
        // The delay is handed over in seconds and has to come back as the same whole frame: 97 /
        // kRate must start at frame 97, not at 96 because the quotient fell slightly short.
        mixer.Play(Dc(0.5f, 200), AudioGroup::Sfx, 1.0f, 1.0f, static_cast<double>(delay) / kRate);
        const std::vector<float> out = Render(mixer, delay + 400);
        EXPECT_EQ(FirstSounding(out), delay) << "delay " << delay;
        EXPECT_EQ(out[static_cast<size_t>(delay)], 0.5f);
        // The render runs 400 frames past the start and the clip has 200, so this also shows that
        // nothing sounds after its end and that no sample is lost where buffers meet.
        EXPECT_EQ(CountSounding(out), 200) << "delay " << delay;
    }
    // The same in one large buffer, larger than the mixer's own chunk.
    Mixer mixer;
    mixer.Play(Dc(0.5f, 10), AudioGroup::Sfx, 1.0f, 1.0f, 3000.0 / kRate);
    EXPECT_EQ(FirstSounding(Render(mixer, 5000, 5000)), 3000);
}

TEST(AudioMixer, PitchStretchesTheClipAndLowersIt) {
    const int length = 4800;
    const float pitches[] = {1.0f, 0.8f, 0.7f, 0.6f, 2.0f};
    for (const float pitch : pitches) {
        // A clip read at pitch p lasts length / p frames, rounded up: 4800 / 0.8 is 6000, and 4800
        // / 0.7 is 6857.14, so 6858.
        const int expected = static_cast<int>(std::ceil(length / pitch));
        Mixer mixer;
        mixer.Play(Dc(0.25f, length), AudioGroup::Sfx, 1.0f, pitch);
        // Rendering twice the expected length makes sure that the end is inside the output. One
        // frame of slack covers rounding in the read position.
        EXPECT_NEAR(CountSounding(Render(mixer, 2 * expected)), expected, 1) << "pitch " << pitch;

        // Headless, the voice lasts just as long.
        Mixer headless;
        const VoiceId voice = headless.Play(Dc(0.25f, length), AudioGroup::Sfx, 1.0f, pitch);
        // Brackets the end from both sides: at pitch 0.8 the voice must still play after 5998
        // frames and be over after 6001.
        headless.Advance(static_cast<double>(expected - 2) / kRate);
        EXPECT_TRUE(headless.IsPlaying(voice)) << "pitch " << pitch;
        headless.Advance(3.0 / kRate);
        EXPECT_FALSE(headless.IsPlaying(voice)) << "pitch " << pitch;
    }

    // A 1 kHz tone at pitch 0.8 comes out at 800 Hz.
    Mixer mixer;
    // One second of tone lasts 1.25 s at pitch 0.8, so the half second rendered lies wholly inside
    // the clip. It holds 800 x 0.5 = 400 cycles, with one more or less where the window cuts a
    // cycle.
    mixer.Play(Sine(1000.0f, 0.4f, kRate), AudioGroup::Sfx, 1.0f, 0.8f);
    const std::vector<float> out = Render(mixer, kRate / 2);
    EXPECT_NEAR(RisingZeroCrossings(out, 0, kRate / 2), 400, 1);
}

TEST(AudioMixer, GroupLevelsApplyToTheirOwnGroupOnly) {
    struct Case {
        AudioGroup group;
        float musicDb;
        float sfxDb;
        float gain;
    };
    // Several rows silence the group that is not playing, so a level applied to the wrong group
    // would turn the expected gain into zero.
    const Case cases[] = {
        {AudioGroup::Music, -6.0f, 0.0f, 0.501187f},  {AudioGroup::Music, -9.0f, -80.0f, 0.354813f},
        {AudioGroup::Music, -80.0f, 0.0f, 0.0f},      {AudioGroup::Sfx, -80.0f, 0.0f, 1.0f},
        {AudioGroup::Sfx, 0.0f, -80.0f, 0.0f},        {AudioGroup::Sfx, -80.0f, -6.0f, 0.501187f},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        mixer.SetFloat("Music", c.musicDb);
        mixer.SetFloat("sfxs", c.sfxDb);
        // The sample value 0.4 times the play volume 0.5 gives 0.2 before the group level; at -6
        // dB the output should then settle at about 0.1002.
        mixer.Play(Dc(0.4f, kRate, true), c.group, 0.5f);
        const std::vector<float> out = Render(mixer, kRate / 10);
        // Only the last sample after 100 ms is read, so a level that glides to its target has time
        // to settle.
        EXPECT_NEAR(out.back(), 0.2f * c.gain, 1e-5f)
            << (c.group == AudioGroup::Music ? "music" : "sfx") << " at Music " << c.musicDb
            << " dB, sfxs " << c.sfxDb << " dB";
    }
}

TEST(AudioMixer, ListenerVolumeScalesEverythingAndZeroSilences) {
    Mixer mixer;
    mixer.Play(Dc(0.2f, kRate, true), AudioGroup::Music);
    mixer.Play(Dc(0.2f, kRate, true), AudioGroup::Sfx);
    // Voices add up: 0.2 from each group gives 0.4, which the listener volume then scales as a
    // whole.
    EXPECT_NEAR(Render(mixer, 100).back(), 0.4f, 1e-6f);

    mixer.SetListenerVolume(0.5f);
    EXPECT_NEAR(Render(mixer, kRate / 10).back(), 0.2f, 1e-5f);

    mixer.SetListenerVolume(0.0f);
    const std::vector<float> muted = Render(mixer, kRate / 10);
    EXPECT_LT(std::fabs(muted.back()), 1e-6f);
    // A sound started while muted stays silent from its first sample.
    mixer.Play(Dc(0.5f, 1000), AudioGroup::Sfx);
    // The clip has 1000 samples and 500 are rendered, so the voice is active throughout and the
    // silence comes from the volume, not from its end.
    const std::vector<float> still = Render(mixer, 500);
    // The largest signed sample is enough here because the clips hold only positive values.
    EXPECT_LT(*std::max_element(still.begin(), still.end()), 1e-6f);

    // Values above 1 are held at 1, so the listener volume can reduce the mix but not amplify it.
    mixer.SetListenerVolume(3.0f);
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
}

TEST(AudioMixer, LevelChangesAndStopsGlideInsteadOfClicking) {
    Mixer mixer;
    const VoiceId music = mixer.Play(Dc(0.5f, kRate, true), AudioGroup::Music);
    Render(mixer, 1000);

    // Music off: no sample falls by more than a small step, and it is silent within 50 ms.
    mixer.SetFloat("Music", -80.0f);
    // This is 50 ms of output, the time allowed for the level to reach silence.
    std::vector<float> out = Render(mixer, kRate / 20);
    float previous = 0.5f;
    for (const float s : out) {
        // A click is a sudden fall between neighbouring samples. Starting from 0.5 with steps
        // below 0.01, the way down has to take more than 50 samples.
        EXPECT_LT(previous - s, 0.01f);
        previous = s;
    }
    EXPECT_LT(out.back(), 1e-4f);

    // Stopping: IsPlaying is false at once while the sound fades out over a few ms.
    mixer.SetFloat("Music", 0.0f);
    // Lets the level climb back to full before stopping, so that the fade below starts from 0.5
    // and is not mistaken for the rest of the last glide.
    Render(mixer, kRate / 10);
    mixer.Stop(music);
    EXPECT_FALSE(mixer.IsPlaying(music));
    out = Render(mixer, kRate / 50);
    // The two ends of the 20 ms render tell a fade from a cut: the first sample is still close to
    // 0.5, and the last is exactly zero because the voice itself has finished.
    EXPECT_GT(out.front(), 0.45f);
    EXPECT_EQ(out.back(), 0.0f);
    previous = 0.5f;
    for (const float s : out) {
        EXPECT_LT(previous - s, 0.01f);
        previous = s;
    }
    EXPECT_EQ(mixer.PlayingCount(), 0);
}

TEST(AudioMixer, ManyLoudVoicesStayWithinFullScale) {
    Mixer mixer;
    for (int i = 0; i < Mixer::kMaxVoices; ++i) {
        // Seven pitches from 110 to 770 Hz with shifted phases keep the waves from being plain
        // copies of each other, and alternating groups loads both levels.
        mixer.Play(Sine(110.0f * static_cast<float>(1 + i % 7), 1.0f, kRate, 0.3f * static_cast<float>(i)),
                   i % 2 ? AudioGroup::Music : AudioGroup::Sfx);
    }
    auto broken = std::make_shared<AudioClip>();
    broken->name = "broken";
    broken->samples = {0.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), 1.0f};
    // The mixer already holds kMaxVoices, so this Play also has to make room before the unusable
    // samples can enter the mix.
    mixer.Play(broken, AudioGroup::Sfx);
    mixer.SetFloat("Music", 20.0f);
    mixer.SetFloat("sfxs", 20.0f);

    const std::vector<float> out = Render(mixer, kRate / 2, 512);
    float peak = 0.0f;
    for (const float s : out) {
        // Must come before the peak is updated: std::max keeps the old peak when compared with
        // NaN, so a bad sample would otherwise go unnoticed.
        ASSERT_TRUE(std::isfinite(s));
        peak = std::max(peak, std::fabs(s));
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.7f);  // still loud: limited, not muted

    // Quiet material passes the limiter untouched.
    Mixer quiet;
    quiet.Play(Dc(0.7f, 1000), AudioGroup::Sfx);
    // Exact equality is meant: below the limiter's range the gain must be 1, not merely close to
    // it.
    EXPECT_EQ(Render(quiet, 10).back(), 0.7f);
}

TEST(AudioMixer, VoicesEndWhenTheirClipEndsInMixAndInAdvance) {
    // Mixed by a device.
    Mixer mixer;
    const VoiceId once = mixer.Play(Dc(0.1f, 1000), AudioGroup::Sfx);
    const VoiceId looped = mixer.Play(Dc(0.1f, 1000, true), AudioGroup::Music);
    const VoiceId later = mixer.Play(Dc(0.1f, 10), AudioGroup::Sfx, 1.0f, 1.0f, 0.1);
    // Checks the exact last frame: after 999 of 1000 frames the voice is still playing, and frame
    // 1000 ends it.
    Render(mixer, 999);
    EXPECT_TRUE(mixer.IsPlaying(once));
    Render(mixer, 1);
    EXPECT_FALSE(mixer.IsPlaying(once));
    Render(mixer, 3000);
    EXPECT_TRUE(mixer.IsPlaying(looped));
    // The renders so far add up to 4000 frames. The check relies on the 0.1 s delay being longer
    // than that, so it holds only for a sample rate above 40,000.
    EXPECT_TRUE(mixer.IsPlaying(later));  // still waiting for its start
    EXPECT_FALSE(mixer.IsPlaying(kNoVoice));
    // An id that was never handed out is simply not playing; asking about it is allowed.
    EXPECT_FALSE(mixer.IsPlaying(12345));

    // Headless: frames of 1/90 s do not divide into whole samples; the remainder carries.
    Mixer headless;
    const VoiceId second = headless.Play(Dc(0.1f, kRate), AudioGroup::Sfx);
    // Here the loop is asked for in the call, since the clip is not marked as looping; the
    // 100-sample clip would otherwise be over within the first frames.
    const VoiceId loop = headless.Play(Dc(0.1f, 100), AudioGroup::Music, 1.0f, 1.0f, 0.0, true);
    // The other clip lasts exactly one second, so it must survive 89 frames and end with the 90th.
    // At 48,000 samples a second a frame would be 533.33 samples, and dropping the third each time
    // would leave the clock 30 samples short.
    for (int frame = 0; frame < 89; ++frame) headless.Advance(1.0 / 90.0);
    EXPECT_TRUE(headless.IsPlaying(second));
    headless.Advance(1.0 / 90.0);
    EXPECT_FALSE(headless.IsPlaying(second));
    EXPECT_TRUE(headless.IsPlaying(loop));
    EXPECT_NEAR(headless.Time(), 1.0, 1.0 / kRate);
    headless.Stop(loop);
    EXPECT_FALSE(headless.IsPlaying(loop));
    EXPECT_EQ(headless.PlayingCount(), 0);
}

TEST(AudioMixer, AdvanceWaitsWhileADeviceDrivesTheMixer) {
    Mixer mixer;
    const VoiceId voice = mixer.Play(Dc(0.1f, 100), AudioGroup::Sfx);
    mixer.SetDeviceDriven(true);
    // While a device drives the mixer, only Mix may move time. If Advance moved it too, the same
    // second would be counted twice and sounds would end early.
    mixer.Advance(1.0);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.Time(), 0.0);
    Render(mixer, 100);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    mixer.SetDeviceDriven(false);
    mixer.Advance(0.5);
    // Both drivers feed one clock: the 100 frames that were mixed plus the half second advanced
    // after the device let go.
    EXPECT_NEAR(mixer.Time(), 0.5 + 100.0 / kRate, 1e-9);
}

TEST(AudioMixer, PlaysAreRecordedWithWhatWasAskedAndWhen) {
    Mixer mixer;
    // The event keeps the request as it was made: the time is the clock at the call, 0.0, and the
    // 0.3 s delay is stored beside it rather than added.
    mixer.Play(Dc(0.1f, 10, false, "white"), AudioGroup::Sfx, 1.0f, 0.8f, 0.3);
    mixer.Advance(0.25);
    mixer.Play(Dc(0.1f, 10, true, "music"), AudioGroup::Music, 0.6f);
    Log::Clear();
    // A null clip and a clip without samples are refused with kNoVoice and one log line each, and
    // they leave no event, which is why two events follow from four calls.
    EXPECT_EQ(mixer.Play(nullptr, AudioGroup::Sfx), kNoVoice);
    EXPECT_EQ(mixer.Play(Dc(0.1f, 0, false, "empty"), AudioGroup::Sfx), kNoVoice);
    EXPECT_EQ(Log::Lines().size(), 2u);

    const std::vector<PlayEvent> events = mixer.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].clip, "white");
    EXPECT_EQ(events[0].group, AudioGroup::Sfx);
    EXPECT_EQ(events[0].pitch, 0.8f);
    EXPECT_EQ(events[0].delay, 0.3);
    EXPECT_EQ(events[0].time, 0.0);
    EXPECT_EQ(events[1].clip, "music");
    EXPECT_EQ(events[1].group, AudioGroup::Music);
    EXPECT_EQ(events[1].volume, 0.6f);
    EXPECT_EQ(events[1].time, 0.25);
    EXPECT_NE(events[0].voice, events[1].voice);
    mixer.ClearEvents();
    EXPECT_TRUE(mixer.Events().empty());
}

TEST(AudioMixer, AFullMixerDropsTheOldestEffectNotTheMusic) {
    Mixer mixer;
    const VoiceId music = mixer.Play(Dc(0.01f, 100, true), AudioGroup::Music);
    const VoiceId firstEffect = mixer.Play(Dc(0.01f, 100, true), AudioGroup::Sfx);
    const VoiceId secondEffect = mixer.Play(Dc(0.01f, 100, true), AudioGroup::Sfx);
    // With the three voices above this fills the mixer exactly. The music was started first, so a
    // rule that dropped the oldest voice whatever its group would remove it.
    for (int i = 0; i < Mixer::kMaxVoices - 3; ++i) mixer.Play(Dc(0.01f, 100, true), AudioGroup::Sfx);
    EXPECT_EQ(mixer.PlayingCount(), Mixer::kMaxVoices);
    EXPECT_TRUE(mixer.IsPlaying(firstEffect));
    EXPECT_TRUE(mixer.IsPlaying(secondEffect));
    EXPECT_TRUE(mixer.IsPlaying(music));
    const VoiceId extra = mixer.Play(Dc(0.01f, 100, true), AudioGroup::Sfx);
    EXPECT_EQ(mixer.PlayingCount(), Mixer::kMaxVoices);
    EXPECT_TRUE(mixer.IsPlaying(extra));
    EXPECT_TRUE(mixer.IsPlaying(music));
    // One voice makes room for the new one, so the count stays at the maximum and the
    // second-oldest effect keeps playing.
    EXPECT_FALSE(mixer.IsPlaying(firstEffect));
    EXPECT_TRUE(mixer.IsPlaying(secondEffect));
}

TEST(AudioMixer, MainThreadCallsAndTheAudioThreadDoNotCollide) {
    Mixer mixer;
    const AudioClipPtr clip = Sine(440.0f, 0.9f, 2000);
    // These three are the only test state that both threads use while running, so they are atomic;
    // the sample buffer belongs to the audio thread alone.
    std::atomic<bool> stop{false};
    std::atomic<bool> bad{false};
    std::atomic<int> buffers{0};
    std::thread audio([&] {
        std::vector<float> buffer(512 * 2);
        while (!stop) {
            mixer.Mix(buffer.data(), 512, 2);
            for (const float s : buffer) {
                // Written as a negated comparison so that NaN, which compares false with
                // everything, is also caught.
                if (!(std::fabs(s) <= 1.0f)) bad = true;
            }
            ++buffers;
        }
    });
    // Keep at it until the audio thread has mixed a good number of buffers meanwhile.
    for (int i = 0; (i < 3000 || buffers < 50) && i < 50'000'000; ++i) {
        // Pitches run from 0.5 to 1.499, so voices end at varied moments while new ones are being
        // added.
        const VoiceId v = mixer.Play(clip, i % 3 ? AudioGroup::Sfx : AudioGroup::Music, 1.0f,
                                     0.5f + 0.001f * static_cast<float>(i % 1000));
        mixer.SetFloat("Music", -static_cast<float>(i % 80));
        mixer.SetListenerVolume(static_cast<float>(i % 2));
        if (i % 4 == 0) mixer.Stop(v);
        mixer.IsPlaying(v);
    }
    stop = true;
    // Joining before the checks means that each mixed buffer has been counted and the mixer is no
    // longer in use.
    audio.join();
    EXPECT_FALSE(bad);
    EXPECT_GE(buffers, 50);
    // The clock must equal the frames mixed and nothing else: however many plays, stops and level
    // changes came in between, each buffer adds 512 frames.
    EXPECT_NEAR(mixer.Time(), buffers * 512.0 / kRate, 1e-9);
}

// --- the sound bank ----------------------------------------------------------------------

class AudioSoundBank : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bank_ = new SoundBank(GameSounds()); }
    static void TearDownTestSuite() {
        delete bank_;
        bank_ = nullptr;
    }
    static const SoundBank& Bank() { return *bank_; }

private:
    static SoundBank* bank_;
};

SoundBank* AudioSoundBank::bank_ = nullptr;

// The full list of expected names. Its size is compared with the bank's and is used to work out
// how many sounds are still to be made, so a sound added to the game must be added here too.
const char* const kGameSounds[] = {"place", "place_black", "white", "black", "draw", "shake",
                                   "levelstart", "tap", "miss", "meet", "music"};

TEST_F(AudioSoundBank, EveryGameSoundIsThereSoundingCleanAndAtSaneLevels) {
    // Equal counts together with the lookups below rule out both a missing sound and an extra one.
    EXPECT_EQ(Bank().Names().size(), std::size(kGameSounds));
    for (const char* name : kGameSounds) {
        SCOPED_TRACE(name);
        const AudioClipPtr clip = Bank().Get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, name);
        // Requires more than 20 ms of sound. It stops the test on an empty clip, for which the
        // average and the first-sample check below would have no meaning.
        ASSERT_GT(clip->SampleCount(), static_cast<size_t>(kRate / 50));
        float peak = 0.0f;
        double energy = 0.0;
        for (const float s : clip->Samples()) {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
            energy += static_cast<double>(s) * s;
        }
        const double rms = std::sqrt(energy / static_cast<double>(clip->SampleCount()));
        EXPECT_GT(peak, 0.35f);   // about −6 dBFS: neither faint ...
        EXPECT_LT(peak, 0.56f);   // ... nor hot
        EXPECT_GT(rms, 0.02);     // sounding, not a lone spike
        EXPECT_LT(std::fabs(clip->Sample(0)), 2e-3f);  // starts at silence
        const bool music = std::string(name) == "music";
        // Only the music loops. Its end runs on into its start, so it is left out of the check
        // that a sound ends at silence.
        EXPECT_EQ(clip->loop, music);
        if (!music) {
            EXPECT_LT(std::fabs(clip->Sample(clip->SampleCount() - 1)), 1e-3f);  // ends at silence
        }
    }
}

TEST_F(AudioSoundBank, MusicLoopsWithoutASeamAndStaysSmall) {
    const AudioClipPtr music = Bank().Get("music");
    ASSERT_TRUE(music);
    const std::vector<float> s = music->Samples();
    EXPECT_GE(music->Seconds(), 16.0);
    EXPECT_LE(music->Seconds(), 32.0);
    // Kept in 16-bit levels: 2 bytes a sample, at most 2.5 MB.
    EXPECT_EQ(music->Bytes(), s.size() * sizeof(int16_t));
    // 5 << 19 is 2,621,440 bytes, which at two bytes a sample allows 1,310,720 samples.
    EXPECT_LE(music->Bytes(), size_t{5} << 19);

    // Around the loop point (10 ms each side) the wave bends no more sharply than anywhere
    // in the music itself: a seam would show as a corner there.
    const auto size = static_cast<long>(s.size());
    // The second difference of three neighbouring samples: 0, 0.1, 0.2 lie on a line and give 0,
    // while 0, 0.1, 0 give 0.2. A jump or a kink shows up as a large value.
    auto bend = [&](long i) {
        // Wraps the index round the loop, so size reads sample 0 and -1 would read the last one.
        // Adding size before the second remainder is needed because % keeps the sign of a negative
        // k.
        auto at = [&](long k) { return s[static_cast<size_t>(((k % size) + size) % size)]; };
        return std::fabs(at(i) - 2.0f * at(i - 1) + at(i - 2));
    };
    const long near = kRate / 100;
    float seam = 0.0f;
    // Runs past the end on purpose: from i = size on, the wrapped index reads the start of the
    // music as a looping voice would.
    for (long i = size - near; i < size + near; ++i) seam = std::max(seam, bend(i));
    float body = 0.0f;
    for (long i = near; i < size - near; ++i) body = std::max(body, bend(i));
    EXPECT_LE(seam, body);
    EXPECT_LT(std::fabs(s.front() - s.back()), 0.01f);

    // And the music goes on through it: the last and first 20 ms are not silent.
    auto level = [&](size_t from, size_t count) {
        // Root mean square over the window. There is no wrapping here, so from + count must not
        // exceed the number of samples.
        double e = 0.0;
        for (size_t i = from; i < from + count; ++i) e += static_cast<double>(s[i]) * s[i];
        return std::sqrt(e / static_cast<double>(count));
    };
    const size_t window = kRate / 50;
    EXPECT_GT(level(0, window), 0.01);
    EXPECT_GT(level(s.size() - window, window), 0.01);
}

TEST_F(AudioSoundBank, BlacksDotSoundsLowerThanWhites) {
    const AudioClipPtr white = Bank().Get("place");
    const AudioClipPtr black = Bank().Get("place_black");
    ASSERT_TRUE(white && black);
    const size_t from = kRate / 50;  // past the pitch drop of the attack
    const size_t to = kRate / 8;
    // Both sounds are counted over the same stretch of about 105 ms, so the counts can be compared
    // directly as pitches.
    const int whiteCrossings = RisingZeroCrossings(white->Samples(), from, to);
    const int blackCrossings = RisingZeroCrossings(black->Samples(), from, to);
    EXPECT_LT(blackCrossings, whiteCrossings);
    // With 20 crossings for white the bound is 15, so black would need 16 to 19.
    EXPECT_GT(blackCrossings, whiteCrossings * 3 / 4);  // only a little lower
}

TEST_F(AudioSoundBank, UnknownNamesAreReportedAndGenerationIsRepeatable) {
    Log::Clear();
    EXPECT_EQ(Bank().Get("fanfare"), nullptr);
    EXPECT_FALSE(Bank().Has("fanfare"));
    // Two lookups of a missing name leave one line between them, so only one of the two reports
    // it.
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].text.find("fanfare"), std::string::npos);

    // A second bank has to give exactly equal samples, so generation must not draw on a clock or
    // on random state left over from the first.
    const SoundBank again = GameSounds();
    for (const char* name : kGameSounds) {
        EXPECT_EQ(again.Get(name)->Samples(), Bank().Get(name)->Samples()) << name;
    }
}

TEST_F(AudioSoundBank, BankSoundsPlayThroughTheMixerAtTheGamesPitches) {
    Mixer mixer;
    const AudioClipPtr white = Bank().Get("white");
    // The level fanfare: white's sound at pitch 0.6, started after 0.3 s.
    const VoiceId fanfare = mixer.Play(white, AudioGroup::Sfx, 1.0f, 0.6f, 0.3);
    // The delay is real time and is not stretched by the pitch: a 0.6 s clip at pitch 0.6 would
    // last 1 s and end at 1.3 s. The checks stand 10 ms before and 10 ms after that end.
    const double lasts = 0.3 + white->Seconds() / 0.6;
    mixer.Advance(lasts - 0.01);
    EXPECT_TRUE(mixer.IsPlaying(fanfare));
    mixer.Advance(0.02);
    EXPECT_FALSE(mixer.IsPlaying(fanfare));

    const VoiceId music = mixer.Play(Bank().Get("music"), AudioGroup::Music);
    // Sixty seconds is longer than the 32 s the music may last, so it is still playing only
    // because the clip's own loop flag is honoured; Play is not told to loop.
    mixer.Advance(60.0);
    EXPECT_TRUE(mixer.IsPlaying(music));
}

// The game's bank makes each sound only when it must: a run without a sound device keeps
// every sound's time by its length and makes none; a device makes what it is to play, the
// same samples the bank makes at once; idle time makes the rest, first heard first.
TEST_F(AudioSoundBank, SoundsAreMadeOnlyWhenTheyMustBeHeard) {
    const SoundBank bank = GameSounds(SoundMaking::OnFirstUse);
    EXPECT_FALSE(bank.AllMade());
    for (const char* name : kGameSounds) {
        SCOPED_TRACE(name);
        const AudioClipPtr clip = bank.Get(name);
        ASSERT_TRUE(clip);
        EXPECT_FALSE(clip->Made());
        // The length must be known before any samples exist, since a run without a device ends
        // voices by it alone.
        EXPECT_EQ(clip->Frames(), static_cast<int64_t>(Bank().Get(name)->SampleCount())) << "the length is known";
        EXPECT_EQ(clip->loop, Bank().Get(name)->loop);
    }

    // Without a device: on time, and nothing made.
    Mixer headless;
    const AudioClipPtr white = bank.Get("white");
    const VoiceId voice = headless.Play(white, AudioGroup::Sfx);
    headless.Advance(white->Seconds() - 0.01);
    EXPECT_TRUE(headless.IsPlaying(voice));
    headless.Advance(0.02);
    EXPECT_FALSE(headless.IsPlaying(voice));
    const VoiceId music = headless.Play(bank.Get("music"), AudioGroup::Music);
    std::vector<float> out(2 * 512);
    headless.Mix(out.data(), 512, 2);  // rendered without a device: silent
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    EXPECT_FALSE(white->Made());
    EXPECT_FALSE(bank.Get("music")->Made());

    // A device taking over makes what is playing; played with a device, a sound is made first.
    headless.SetDeviceDriven(true);
    EXPECT_TRUE(bank.Get("music")->Made());
    EXPECT_TRUE(headless.IsPlaying(music));
    headless.Play(bank.Get("tap"), AudioGroup::Sfx);
    EXPECT_TRUE(bank.Get("tap")->Made());
    EXPECT_EQ(bank.Get("tap")->Samples(), Bank().Get("tap")->Samples());
    EXPECT_EQ(bank.Get("music")->Samples(), Bank().Get("music")->Samples());
    EXPECT_FALSE(white->Made());

    // Idle time makes the rest, one sound a call.
    int made = 0;
    while (bank.MakeNext()) ++made;
    // Music and tap were made above, so nine of the eleven sounds are left, and the call after the
    // ninth returns false.
    EXPECT_EQ(made, static_cast<int>(std::size(kGameSounds)) - 2);
    EXPECT_TRUE(bank.AllMade());
    for (const char* name : kGameSounds) EXPECT_EQ(bank.Get(name)->Samples(), Bank().Get(name)->Samples()) << name;
}

}  // namespace
}  // namespace lt
