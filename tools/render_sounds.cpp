// Writes every clip of the sound bank to a WAV file for listening, and reports how long the
// bank takes to make.
//
//   render_sounds [output directory]     (default: the current directory)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "presentation/game_sounds.h"

namespace {

// Shifts put the low byte first whatever the host's byte order, as WAV requires: 0x01020304 is
// written as 04 03 02 01.
void PutU32(std::FILE* f, uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void PutU16(std::FILE* f, uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

// 16-bit mono PCM.
bool WriteWav(const std::string& path, const std::vector<float>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data header make 36, plus the samples.
    PutU32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    PutU32(f, 16);
    // Format tag 1 is PCM; the 1 after it is the channel count.
    PutU16(f, 1);
    PutU16(f, 1);
    PutU32(f, lt::kAudioSampleRate);
    PutU32(f, lt::kAudioSampleRate * 2);
    PutU16(f, 2);
    PutU16(f, 16);
    std::fwrite("data", 1, 4, f);
    PutU32(f, bytes);
    for (const float s : samples) {
        // Clamping comes first because converting a float outside the int16_t range is undefined;
        // 1.5 becomes 1.0 and is stored as 32767.
        const float c = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
        // The unsigned cast keeps the two's complement bits: -1.0 gives -32767, or 0x8001, written
        // as 01 80.
        PutU16(f, static_cast<uint16_t>(static_cast<int16_t>(c * 32767.0f)));
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    const auto begin = std::chrono::steady_clock::now();
    const lt::SoundBank bank = lt::GameSounds();
    const auto end = std::chrono::steady_clock::now();
    std::printf("sound bank made in %.1f ms\n",
                std::chrono::duration<double, std::milli>(end - begin).count());

    int failures = 0;
    for (const std::string& name : bank.Names()) {
        const lt::AudioClipPtr clip = bank.Get(name);
        // The directory must already exist, since fopen does not create it.
        const std::string path = dir + "/" + name + ".wav";
        if (WriteWav(path, clip->Samples())) {
            std::printf("%-12s %6.2f s  -> %s\n", name.c_str(), clip->Seconds(), path.c_str());
        } else {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            // One failed clip does not stop the others; it only turns the exit code to 1.
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
