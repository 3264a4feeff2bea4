#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio.h"
#include "platform/log.h"

namespace lt {

SdlAudioDevice::SdlAudioDevice(Mixer& mixer) : mixer_(mixer) {}

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open() {
    if (IsOpen()) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(SDL_GetError());
        ownsSubsystem_ = true;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr) return Fail("no audio driver");
    // The dummy driver swallows the sound at its own pace; the engine's clock keeps the
    // sounds' time better, and the same in every run.
    if (std::strcmp(driver, "dummy") == 0) return Fail("only the silent dummy driver");

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::Fill;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_zero(have);
    // Whatever the hardware wants (another rate, format or speaker layout), SDL converts
    // to it from what the mixer makes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return Fail(SDL_GetError());

    device_ = device;
    channels_ = have.channels > 0 ? have.channels : 2;
    driver_ = driver;
    mixer_.SetDeviceDriven(true);
    SDL_PauseAudioDevice(device_, 0);
    Log::Info("audio: playing through " + driver_ + ", " + std::to_string(channels_) +
              " channels, " + std::to_string(have.samples) + " frames a buffer");
    return true;
}

void SdlAudioDevice::Close() {
    if (device_ != 0) {
        // Closing waits for a running callback to finish, so the mixer is free afterwards.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        driver_.clear();
        mixer_.SetDeviceDriven(false);
    }
    if (ownsSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
    }
}

void SdlAudioDevice::Fill(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const int frameBytes = static_cast<int>(sizeof(float)) * device->channels_;
    const int frames = bytes / frameBytes;
    device->mixer_.Mix(reinterpret_cast<float*>(stream), frames, device->channels_);
    const int filled = frames * frameBytes;
    if (filled < bytes) std::memset(stream + filled, 0, static_cast<size_t>(bytes - filled));
}

bool SdlAudioDevice::Fail(const std::string& why) {
    if (!reportedFailure_) {
        Log::Warning("audio: no sound device (" + why + "); the game runs silent");
        reportedFailure_ = true;
    }
    // The subsystem stays up until Close: winding a driver down after a failed open can take
    // a tenth of a second (ALSA without a card), a stall the game need not have mid-run.
    return false;
}

}  // namespace lt
