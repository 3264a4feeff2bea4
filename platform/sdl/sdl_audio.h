// The sound output of the window build: SDL's default audio device, fed by the mixer.
//
// Open asks for 48000 Hz, 32-bit float stereo and buffers of 1024 frames (about 21 ms);
// SDL converts if the hardware wants something else. While the device is open its audio
// thread calls Mixer::Mix and the mixer is device-driven. Without a usable device (no
// driver, no hardware, or SDL's silent "dummy" driver, as on CI) Open reports it once in
// the log and returns false; the mixer stays headless and the engine advances it each frame,
// so the game runs the same, only silent.
//
// The mixer must outlive the device: the device's thread reads it until Close returns.
#pragma once

#include <cstdint>
#include <string>

namespace lt {

class Mixer;

class SdlAudioDevice {
public:
    static constexpr int kBufferFrames = 1024;

    explicit SdlAudioDevice(Mixer& mixer);
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
    ~SdlAudioDevice();

    // True when sound now goes to a device; calling it again while open changes nothing.
    bool Open();
    // Stops the device (waiting for its thread to leave the mixer), hands the mixer back to
    // the engine's clock and shuts the audio subsystem down if Open started it (also after a
    // failed open). Safe to call at any time, also twice.
    void Close();
    bool IsOpen() const { return device_ != 0; }
    // The SDL driver in use, empty while closed.
    const std::string& DriverName() const { return driver_; }

private:
    static void Fill(void* self, uint8_t* stream, int bytes);
    bool Fail(const std::string& why);

    Mixer& mixer_;
    uint32_t device_ = 0;
    int channels_ = 2;
    bool ownsSubsystem_ = false;
    bool reportedFailure_ = false;
    std::string driver_;
};

}  // namespace lt
