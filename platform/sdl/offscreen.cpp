/*
 * Draws pictures offscreen with SDL's software renderer, shrinks them when they are supersampled,
 * and moves them to and from PNG files or plain RGBA bytes for comparison. A target draws on a
 * large surface; reading a pixel or writing a file first goes through Resolve, which finishes
 * pending drawing and box-filters into a second surface of the picture's own size. A construction
 * that fails leaves the renderer null and a reason in the error text, and the later calls test for
 * that. Live renderers are listed with their surfaces in one list shared by the targets under a
 * mutex, so that a surface can be found from its renderer.
 */
#include "platform/sdl/offscreen.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace lt {
namespace {

// Callers that don't want the reason pass null, and the text is dropped.
void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

// The live targets' renderers and the surfaces they draw on.
struct Drawn {
    // Both pointers are borrowed: the target that registered them destroys them, after taking its
    // entry out.
    SDL_Renderer* renderer;
    SDL_Surface* surface;
};
std::mutex drawnMutex;
// Made on first use, so it is ready even for a target built during static initialization. Callers
// hold drawnMutex while they touch the list.
std::vector<Drawn>& DrawnSurfaces() {
    static std::vector<Drawn> drawn;
    return drawn;
}

}  // namespace

// Each check returns early with error_ set and renderer_ still null, which is what marks the
// target as unusable. Surfaces already made by then are left to the destructor.
OffscreenTarget::OffscreenTarget(int width, int height, int supersample)
    : width_(width), height_(height), supersample_(supersample) {
    if (supersample < 1 || supersample > kMaxSupersample) {
        error_ = "supersampling must be 1 to " + std::to_string(kMaxSupersample) + " times, not " +
                 std::to_string(supersample);
        return;
    }
    if (width <= 0 || height <= 0 || width * supersample > kMaxSide || height * supersample > kMaxSide) {
        // The limit is on the enlarged surface, so the largest picture shrinks as supersampling
        // grows. The division relies on the check above having ruled out zero.
        error_ = "an offscreen picture must be 1 to " + std::to_string(kMaxSide / supersample) +
                 " pixels a side, not " + std::to_string(width) + "x" + std::to_string(height);
        return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width * supersample, height * supersample, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    // At one time there is nothing to shrink: Resolve hands out the drawn surface itself and no
    // second one is made.
    if (supersample > 1 && surface_ != nullptr) {
        resolved_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    if (surface_ == nullptr || (supersample > 1 && resolved_ == nullptr)) {
        error_ = std::string("cannot make an offscreen picture: ") + SDL_GetError();
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) {
        error_ = std::string("cannot draw offscreen: ") + SDL_GetError();
        return;
    }
    // Registered last, so the list holds only targets whose construction succeeded.
    const std::lock_guard lock(drawnMutex);
    DrawnSurfaces().push_back({renderer_, surface_});
}

// Gives null for a null renderer and for one that no live target owns. The surface still belongs
// to its target and is gone once that target is destroyed; the lock covers only the search.
SDL_Surface* OffscreenTarget::SurfaceOf(SDL_Renderer* renderer) {
    const std::lock_guard lock(drawnMutex);
    for (const Drawn& d : DrawnSurfaces()) {
        if (d.renderer == renderer && renderer != nullptr) return d.surface;
    }
    return nullptr;
}

// Halves the supersampling until the target fits. The cost is k * k + 1 times the picture: the
// enlarged surface plus the one of its own size. So four times costs 17 pictures' worth of pixels,
// two times 5. At one time the loop stops without checking, so a huge picture can still exceed the
// limit; the constructor's side check is separate. Negative sides count as zero, and the 64-bit
// product keeps large sides from overflowing.
int OffscreenTarget::SupersampleFor(int width, int height, int most) {
    int k = std::max(1, most);
    const int64_t pixels = int64_t{std::max(0, width)} * std::max(0, height);
    while (k > 1 && pixels * (k * k + 1) > kMaxTargetPixels) k /= 2;
    return k;
}

OffscreenTarget::~OffscreenTarget() {
    // The entry leaves the list before the renderer dies, so SurfaceOf cannot match a dead
    // pointer, or a new renderer given the same address. The renderer then goes before the surface
    // it draws on.
    if (renderer_ != nullptr) {
        {
            const std::lock_guard lock(drawnMutex);
            std::erase_if(DrawnSurfaces(), [&](const Drawn& d) { return d.renderer == renderer_; });
        }
        SDL_DestroyRenderer(renderer_);
    }
    if (resolved_ != nullptr) SDL_FreeSurface(resolved_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

// Returns a surface the target owns. With supersampling it is the same one on every call, so a
// later call overwrites what an earlier one returned.
const SDL_Surface* OffscreenTarget::Resolve() {
    if (renderer_ == nullptr) return nullptr;
    // SDL may hold draw calls back in a batch; without the flush the latest ones could be missing
    // from the pixels.
    SDL_RenderFlush(renderer_);
    if (supersample_ == 1) return surface_;
    Downsample();
    return resolved_;
}

namespace {

// A box filter over premultiplied colour, so that transparent pixels lend no colour. K is
// known when compiling for the supersampling screenshots use, so the divisions of the
// common case, a square that is opaque all over, become multiplications.
template <int K>
void BoxDown(const SDL_Surface& from, SDL_Surface& to, int width, int height, int k) {
    // With K above zero the argument is replaced by the constant; K of 0 keeps the run-time value.
    if constexpr (K > 0) k = K;
    const uint32_t n = static_cast<uint32_t>(k * k);
    const auto* src = static_cast<const uint8_t*>(from.pixels);
    auto* dst = static_cast<uint8_t*>(to.pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};  // premultiplied r, g, b and alpha
            for (int sy = 0; sy < k; ++sy) {
                // Rows are stepped by pitch, not by width, since SDL may pad them.
                const uint8_t* row = src + static_cast<ptrdiff_t>(y * k + sy) * from.pitch;
                for (int sx = 0; sx < k; ++sx) {
                    Uint32 pixel = 0;
                    // Read as a whole native integer, so the shifts below pick the ARGB8888
                    // channels whatever the machine's byte order.
                    std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x * k + sx) * 4, sizeof pixel);
                    const uint32_t a = (pixel >> 24) & 0xFFu;
                    sum[0] += ((pixel >> 16) & 0xFFu) * a;
                    sum[1] += ((pixel >> 8) & 0xFFu) * a;
                    sum[2] += (pixel & 0xFFu) * a;
                    sum[3] += a;
                }
            }
            // Stays zero when the whole square is transparent, which also keeps the division by
            // the alpha sum away from zero.
            Uint32 out = 0;
            if (sum[3] == 255u * n) {
                // Opaque all over: the same rounding as below, (255 c + 255 n / 2) / (255 n).
                const uint32_t half = 255u * n / 2;
                // Rounds to nearest: at k = 2, opaque reds 10, 10, 11 and 11 sum to 10710, and
                // (10710 + 510) / 1020 gives 11.
                const auto channel = [&](uint32_t s) { return (s + half) / (255u * n); };
                out = 0xFF000000u | (channel(sum[0]) << 16) | (channel(sum[1]) << 8) | channel(sum[2]);
            } else if (sum[3] > 0) {
                // Alpha averages over all n samples, while colour is divided by the alpha sum and
                // so is no longer premultiplied. At k = 2, one opaque red sample among three clear
                // ones gives alpha (255 + 2) / 4 = 64 and red (65025 + 127) / 255 = 255: fainter,
                // but not darker.
                const uint32_t a = (sum[3] + n / 2) / n;
                const auto channel = [&](uint32_t s) { return (s + sum[3] / 2) / sum[3]; };
                out = (a << 24) | (channel(sum[0]) << 16) | (channel(sum[1]) << 8) | channel(sum[2]);
            }
            std::memcpy(dst + static_cast<ptrdiff_t>(y) * to.pitch + static_cast<ptrdiff_t>(x) * 4, &out, sizeof out);
        }
    }
}

}  // namespace

void OffscreenTarget::Downsample() {
    if (supersample_ == 4) {
        BoxDown<4>(*surface_, *resolved_, width_, height_, 4);
    } else if (supersample_ == 2) {
        BoxDown<2>(*surface_, *resolved_, width_, height_, 2);
    } else {
        BoxDown<0>(*surface_, *resolved_, width_, height_, supersample_);
    }
}

// Coordinates are in the picture's own pixels, not the enlarged ones; outside them, or without a
// renderer, the result is a default Rgba8. Each call resolves the whole picture again, so reading
// many pixels this way is slow when supersampled.
Rgba8 OffscreenTarget::PixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const SDL_Surface* picture = Resolve();
    if (picture == nullptr) return {};
    const auto* row = static_cast<const uint8_t*>(picture->pixels) + static_cast<ptrdiff_t>(y) * picture->pitch;
    Uint32 pixel = 0;
    std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, sizeof pixel);
    Rgba8 c;
    SDL_GetRGBA(pixel, picture->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool OffscreenTarget::WritePng(const std::string& path, std::string* error) {
    const SDL_Surface* picture = Resolve();
    if (picture == nullptr) {
        SetError(error, "no offscreen picture to write: " + error_);
        return false;
    }
    // The qualifier is needed: a plain WritePng would find the member and not the free function.
    return lt::WritePng(picture, path, error);
}

bool WritePng(const SDL_Surface* surface, const std::string& path, std::string* error) {
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        SetError(error, "no picture to write to " + path);
        return false;
    }
    if (path.empty()) {
        SetError(error, "no file name for the picture");
        return false;
    }
    // A picture goes into a folder that is there: none is made for it.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // With an error code the query doesn't throw; a folder that can't be examined counts as not
    // there. A bare file name has no folder and skips the check.
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        SetError(error, "cannot write " + path + ": its folder " + folder + " is not there");
        return false;
    }
    // A surface whose bytes lie in PNG's order (the offscreen targets' ARGB8888 in memory of
    // this byte order) is written as it is; any other is converted first, into a copy as
    // large as the picture.
    SDL_Surface* converted = nullptr;
    png_uint_32 format = PNG_FORMAT_RGBA;
    // SDL's names ending in 32 give the order of bytes in memory, so ARGB8888 equals BGRA32 on a
    // little-endian machine.
    if (surface->format->format == SDL_PIXELFORMAT_BGRA32) {
        format = PNG_FORMAT_BGRA;
    } else if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        // SDL only reads the source while converting; its signature predates const.
        converted = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(surface), SDL_PIXELFORMAT_RGBA32, 0);
        if (converted == nullptr) {
            SetError(error, std::string("cannot convert the picture for ") + path + ": " + SDL_GetError());
            return false;
        }
    }
    const SDL_Surface* pixels = converted != nullptr ? converted : surface;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels->w);
    image.height = static_cast<png_uint_32>(pixels->h);
    image.format = format;
    // The file appears whole or not at all, and never in place of anything but a file.
    std::string why;
    const bool written = WriteFileAtomically(
        path,
        [&](std::FILE* file, std::string& failure) {
            // For 8-bit pictures libpng counts the row stride in bytes.
            if (png_image_write_to_stdio(&image, file, 0, pixels->pixels, pixels->pitch, nullptr) != 0) return true;
            failure = image.message;
            png_image_free(&image);
            return false;
        },
        why);
    // Freed only now, because the writer above reads its pixels, and before either return.
    if (converted != nullptr) SDL_FreeSurface(converted);
    if (!written) {
        SetError(error, "cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

// Expects tightly packed rows of four bytes a pixel: at width 10, pixel (3, 2) starts at byte (2 *
// 10 + 3) * 4 = 92.
Rgba8 PngImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// The caller's image is changed only on success; a failure leaves it as it was.
bool ReadPng(const std::string& path, PngImage* image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        SetError(error, "cannot read " + path + ": " + png.message);
        png_image_free(&png);
        return false;
    }
    // Only the header has been read so far, so an oversized picture is turned away before memory
    // is set aside for it.
    if (png.width == 0 || png.height == 0 || png.width > OffscreenTarget::kMaxSide ||
        png.height > OffscreenTarget::kMaxSide) {
        SetError(error, path + " is " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                            " pixels, too large a picture to read");
        png_image_free(&png);
        return false;
    }
    // Set before the size is worked out, as PNG_IMAGE_SIZE depends on it. It also makes libpng
    // convert whatever the file holds to 8-bit RGBA.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
        SetError(error, "cannot decode " + path + ": " + png.message);
        png_image_free(&png);
        return false;
    }
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgba = std::move(pixels);
    return true;
}

// A pixel is judged by its worst channel, alpha included, and counts only when that is strictly
// over the tolerance. At tolerance 2, differences of 1, 0, 3, 0 count once, while 2, 2, 2, 2 do
// not. The largest difference is kept even when within tolerance. Pictures of different sizes give
// no result.
std::optional<PictureDifference> ComparePictures(const PngImage& a, const PngImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return std::nullopt;
    PictureDifference d;
    d.pixels = static_cast<int64_t>(a.width) * a.height;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]}));
        if (worst > tolerance) ++d.beyond;
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

// Returns an image without pixels when there is no surface, it is empty, or the conversion fails;
// no reason is passed on.
PngImage PictureOf(const SDL_Surface* surface) {
    PngImage image;
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return image;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(surface), SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    // Copied row by row to drop SDL's padding, since At and ComparePictures expect none.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace lt
