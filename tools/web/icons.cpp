// looptrail-icons: the installed game's icons, drawn from the game's own logo with its canvas.
//   looptrail-icons DIR
// writes DIR/icon-192.png and DIR/icon-512.png (the logo on a rounded board, clear around it)
// and DIR/icon-maskable.png (512 px, the board to every edge, the logo inside the middle
// circle that every launcher's mask keeps).
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "menus/menu_pictures.h"
#include "platform/draw.h"
#include "platform/picture_registry.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/offscreen.h"
#include "presentation/palette.h"
#include "presentation/pictures.h"

namespace {

struct Icon {
    const char* file;
    int size;
    bool maskable;
};

// The picture again with a palette of at most 256 colours: the logo's few flat colours and
// the blends along their edges, nearest first. A phone downloads it with the game, at a third
// of the size.
bool WritePalettePng(const std::string& file, std::string& error) {
    lt::PngImage picture;
    if (!lt::ReadPng(file, &picture, &error)) return false;
    // The most common colours, each 4 bits a channel, stand for the colours near them.
    std::map<uint32_t, std::array<uint64_t, 5>> buckets;  // key -> sums of r, g, b, a, count
    const size_t pixels = picture.rgba.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &picture.rgba[i * 4];
        const uint32_t key = (p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 | (p[3] >> 4);
        auto& b = buckets[key];
        for (int c = 0; c < 4; ++c) b[static_cast<size_t>(c)] += p[c];
        ++b[4];
    }
    std::vector<std::array<uint64_t, 5>> common;
    for (const auto& [key, b] : buckets) common.push_back(b);
    std::sort(common.begin(), common.end(), [](const auto& a, const auto& b) { return a[4] > b[4]; });
    common.resize(std::min<size_t>(common.size(), 256));
    std::vector<uint8_t> palette;
    for (const auto& b : common) {
        for (int c = 0; c < 4; ++c) palette.push_back(static_cast<uint8_t>(b[static_cast<size_t>(c)] / b[4]));
    }
    const size_t colours = palette.size() / 4;
    std::vector<uint8_t> indices(pixels);
    std::map<uint32_t, uint8_t> nearest;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &picture.rgba[i * 4];
        const uint32_t rgba = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                              static_cast<uint32_t>(p[2]) << 8 | p[3];
        auto found = nearest.find(rgba);
        if (found == nearest.end()) {
            size_t best = 0;
            long bestDistance = -1;
            for (size_t k = 0; k < colours; ++k) {
                long d = 0;
                for (int c = 0; c < 4; ++c) {
                    const long diff = static_cast<long>(p[c]) - static_cast<long>(palette[k * 4 + static_cast<size_t>(c)]);
                    d += diff * diff;
                }
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
            found = nearest.emplace(rgba, static_cast<uint8_t>(best)).first;
        }
        indices[i] = found->second;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colours);
    const std::string partial = file + ".part";
    if (png_image_write_to_file(&image, partial.c_str(), 0, indices.data(), picture.width, palette.data()) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

bool Write(const std::filesystem::path& dir, const Icon& icon, std::string& error) {
    const float s = static_cast<float>(icon.size);
    lt::OffscreenPicture picture(icon.size, icon.size);
    if (!picture.Ok()) {
        error = picture.Error();
        return false;
    }
    lt::Canvas& c = picture.GetCanvas();
    // A launcher's mask keeps at least the circle of 80% of the side: the logo stays in it.
    float logo = s * 0.72f;
    if (icon.maskable) {
        c.FillRect({0.0f, 0.0f, s, s}, lt::palette::kBoard);
        logo = s * 0.64f;
    } else {
        c.FillRoundedRect({s * 0.04f, s * 0.04f, s * 0.92f, s * 0.92f}, s * 0.2f, lt::palette::kBoard);
    }
    {
        const lt::ScopedTransform centre(c, lt::Affine2::Translation({s * 0.5f, s * 0.5f}));
        if (!lt::Pictures::Draw("logo", c, {logo, logo}, lt::palette::kWhite)) {
            error = "the game has no logo picture";
            return false;
        }
    }
    const std::string file = (dir / icon.file).string();
    return picture.WritePng(file, &error) && WritePalettePng(file, error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: looptrail-icons DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "looptrail-icons: " << dir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    lt::RegisterGamePictures();
    lt::RegisterMenuPictures();
    for (const Icon& icon : {Icon{"icon-192.png", 192, false}, Icon{"icon-512.png", 512, false},
                             Icon{"icon-maskable.png", 512, true}}) {
        std::string error;
        if (!Write(dir, icon, error)) {
            std::cerr << "looptrail-icons: " << (dir / icon.file).string() << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}
