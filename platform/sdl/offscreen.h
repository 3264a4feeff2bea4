// Drawing without a display: an ARGB8888 surface with SDL's software renderer on it, for
// screenshots and for tests that read pixels back. Needs no video subsystem at all. PNG
// files are written and read with libpng.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lt {

struct Rgba8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

inline bool operator==(Rgba8 x, Rgba8 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }

// SDL's software renderer places vertices on whole pixels only. For pictures that must
// look as smooth as a window's, draw supersampled: the target draws at `supersample`
// times the size and averages each square of pixels down to one.
class OffscreenTarget {
public:
    // A picture of the given size in pixels; check Ok().
    OffscreenTarget(int width, int height, int supersample = 1);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool Ok() const { return renderer_ != nullptr; }
    const std::string& Error() const { return error_; }
    // The picture's size.
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Supersample() const { return supersample_; }

    // Draw on this (an SdlCanvas on it, for instance); its output is the supersampled size.
    SDL_Renderer* Renderer() const { return renderer_; }
    // Lands every queued drawing and returns the picture at its own size (averaged down
    // when supersampled). Valid until the next call or the target's end.
    const SDL_Surface* Resolve();

    // One pixel of the picture, resolved anew; transparent black outside it.
    Rgba8 PixelAt(int x, int y);
    // Writes the resolved picture as a PNG.
    bool WritePng(const std::string& path, std::string* error);

    static constexpr int kMaxSide = 16384;
    static constexpr int kMaxSupersample = 8;
    // The most pixels a target holds, its supersampled surface and the picture that is averaged
    // down to together: a phone's 1080 × 1920 frame at four times (35 million pixels, 141 MB).
    // Larger pictures are supersampled less.
    static constexpr int64_t kMaxTargetPixels = int64_t{1080} * 1920 * (4 * 4 + 1);
    // The supersampling for a picture of this size: `most`, halved until the target holds at
    // most kMaxTargetPixels, and never below 1.
    static int SupersampleFor(int width, int height, int most);
    // The surface an offscreen target's renderer draws on, or null for any other renderer.
    static SDL_Surface* SurfaceOf(SDL_Renderer* renderer);

private:
    void Downsample();

    int width_ = 0;
    int height_ = 0;
    int supersample_ = 1;
    SDL_Surface* surface_ = nullptr;   // drawn on
    SDL_Surface* resolved_ = nullptr;  // averaged down; only when supersampled
    SDL_Renderer* renderer_ = nullptr;
    std::string error_;
};

// Writes the surface as an 8-bit RGBA PNG, as WriteFileAtomically writes: the file appears
// whole or not at all, and a device, a pipe or standard output is written in place, never
// replaced.
bool WritePng(const SDL_Surface* surface, const std::string& path, std::string* error);

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel

    Rgba8 At(int x, int y) const;
};

bool ReadPng(const std::string& path, PngImage* image, std::string* error);

// How far two pictures of the same size are apart: the pixels where any channel (alpha
// included) differs by more than `tolerance` levels, and the largest difference.
struct PictureDifference {
    int64_t pixels = 0;    // in the pictures
    int64_t beyond = 0;    // differing by more than the tolerance
    int largest = 0;       // levels, in the channel that differs most
    double Share() const { return pixels > 0 ? static_cast<double>(beyond) / static_cast<double>(pixels) : 0.0; }
};

// Nothing when the sizes differ.
std::optional<PictureDifference> ComparePictures(const PngImage& a, const PngImage& b, int tolerance);
// The picture of a surface, as a PNG file would hold it.
PngImage PictureOf(const SDL_Surface* surface);

}  // namespace lt
