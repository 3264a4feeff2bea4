/*
 * Decides whether a window is better drawn in software, and finds which parts of its picture need
 * sending to the screen. The renderer's name and the environment variable inform that choice.
 * ChangedAreas compares each picture with its own copy of the last one and updates the copy as it
 * goes, so every picture handed to it should really be shown. The list it returns is its own
 * member, overwritten by the next Find.
 */
#include "platform/sdl/window_surface.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lt {

bool IsSoftwareRasteriser(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader"}) {
        if (lower.find(name) != std::string::npos) return true;
    }
    return false;
}

std::string_view GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Six characters are compared, so "opengles2" passes as well as "opengl".
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::strncmp(info.name, "opengl", 6) != 0) {
        return {};
    }
    // The renderer's context is the current one after it was made.
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get == nullptr) return {};
    const GLubyte* name = get(GL_RENDERER);
    return name != nullptr ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

WindowDrawing WindowDrawingFromEnvironment() {
    const char* v = std::getenv("LOOPTRAIL_WINDOW_DRAWING");
    if (v != nullptr && std::strcmp(v, "surface") == 0) return WindowDrawing::Surface;
    if (v != nullptr && std::strcmp(v, "gl") == 0) return WindowDrawing::Renderer;
    return WindowDrawing::Auto;
}

const std::vector<SDL_Rect>& ChangedAreas::Find(const void* pixels, int width, int height, int pitch,
                                                const SDL_Rect* within) {
    areas_.clear();
    // The kept copy is left alone here, so a pending Forget still holds for the next call.
    if (pixels == nullptr || width <= 0 || height <= 0) return areas_;
    const auto w = static_cast<size_t>(width);
    const bool whole = width != width_ || height != height_;
    if (whole) {
        shown_.assign(w * static_cast<size_t>(height), 0);
        width_ = width;
        height_ = height;
    }
    // The part compared: all of it, or the part drawn on.
    int x0 = 0;
    int y0 = 0;
    int x1 = width;
    int y1 = height;
    // After a resize or Forget the copy holds no earlier picture, so `within` is ignored.
    if (within != nullptr && !whole) {
        x0 = std::clamp(within->x, 0, width);
        y0 = std::clamp(within->y, 0, height);
        // Using x0 as the lower bound leaves an empty range for a rectangle outside the picture.
        // At width 100, x = -10 and w = 30 give columns 0 to 19.
        x1 = std::clamp(within->x + within->w, x0, width);
        y1 = std::clamp(within->y + within->h, y0, height);
    }
    if (x0 >= x1) return areas_;
    SDL_Rect band{0, 0, 0, 0};
    bool open = false;
    int left = 0;
    int right = 0;
    for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        uint32_t* kept = shown_.data() + static_cast<size_t>(y) * w;
        int from = x0;
        int to = x1 - 1;
        if (!whole) {
            // Past this test some pixel differs, which is what stops the two scans below without a
            // bounds check.
            if (std::memcmp(row + x0, kept + x0, static_cast<size_t>(x1 - x0) * 4) == 0) continue;
            while (row[from] == kept[from]) ++from;
            while (row[to] == kept[to]) --to;
        }
        std::memcpy(kept + from, row + from, static_cast<size_t>(to - from + 1) * 4);
        // A band covering only row 10 ends at 11: row 19 (19 - 11 = 8) joins it, row 20 starts
        // another.
        if (open && y - (band.y + band.h) <= kJoinRows) {
            left = std::min(left, from);
            right = std::max(right, to);
            band.h = y + 1 - band.y;
        } else {
            if (open) areas_.push_back({left, band.y, right - left + 1, band.h});
            band = {0, y, 0, 1};
            left = from;
            right = to;
            open = true;
        }
    }
    if (open) areas_.push_back({left, band.y, right - left + 1, band.h});
    return areas_;
}

}  // namespace lt
