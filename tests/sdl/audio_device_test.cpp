#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/audio.h"
#include "platform/log.h"

namespace lt {
namespace {

AudioClipPtr Dc(float value, int samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "dc";
    clip->samples.assign(static_cast<size_t>(samples), value);
    return clip;
}

// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

int CountWarnings() {
    int count = 0;
    for (const LogLine& line : Log::Lines()) count += line.level == LogLevel::Warning ? 1 : 0;
    return count;
}

TEST(AudioDevice, WithoutARealDeviceTheMixerStaysHeadless) {
    // CI's silent driver, and a driver that does not exist at all.
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        const ScopedEnv env("SDL_AUDIODRIVER", driver);
        Log::Clear();
        const uint32_t initialised = SDL_WasInit(SDL_INIT_AUDIO);
        Mixer mixer;
        SdlAudioDevice device(mixer);
        EXPECT_FALSE(device.Open());
        EXPECT_FALSE(device.Open());
        EXPECT_FALSE(device.IsOpen());
        EXPECT_FALSE(mixer.IsDeviceDriven());
        EXPECT_EQ(CountWarnings(), 1);  // said once, not on every attempt

        // The engine's clock moves the sounds instead.
        const VoiceId voice = mixer.Play(Dc(0.5f, kAudioSampleRate / 10), AudioGroup::Sfx);
        mixer.Advance(0.2);
        EXPECT_FALSE(mixer.IsPlaying(voice));
        device.Close();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), initialised);  // nothing left half-open
        device.Close();
    }
}

// SDL's disk driver stands in for a sound card: a real audio thread, writing what it is fed
// to a file.
TEST(AudioDevice, AnOpenDeviceDrivesTheMixerFromItsOwnThread) {
    const std::string path = ::testing::TempDir() + "looptrail_audio_device_test.raw";
    std::remove(path.c_str());
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnv file("SDL_DISKAUDIOFILE", path);
    const ScopedEnv delay("SDL_DISKAUDIODELAY", "1");

    Mixer mixer;
    {
        SdlAudioDevice device(mixer);
        ASSERT_TRUE(device.Open());
        EXPECT_TRUE(device.IsOpen());
        EXPECT_EQ(device.DriverName(), "disk");
        EXPECT_TRUE(mixer.IsDeviceDriven());

        const VoiceId voice = mixer.Play(Dc(0.5f, kAudioSampleRate / 20), AudioGroup::Sfx);
        mixer.Advance(10.0);  // the device keeps the time now
        EXPECT_TRUE(mixer.IsPlaying(voice));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mixer.IsPlaying(voice) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(mixer.IsPlaying(voice));
        EXPECT_GE(mixer.Time(), 0.05);
    }  // the destructor closes the device
    EXPECT_FALSE(mixer.IsDeviceDriven());
    const double stopped = mixer.Time();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(mixer.Time(), stopped);

    // The sound reached the device as float stereo.
    std::ifstream raw(path, std::ios::binary);
    std::vector<float> written;
    float sample = 0.0f;
    while (raw.read(reinterpret_cast<char*>(&sample), sizeof sample)) written.push_back(sample);
    int loud = 0;
    for (const float s : written) loud += s == 0.5f ? 1 : 0;
    EXPECT_EQ(loud, 2 * kAudioSampleRate / 20);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace lt
