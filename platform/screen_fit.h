// How the game's screen fits a phone, a tablet or a window of any shape.
//
// The interface is laid out on a column of 1080 × 1920 design pixels. The logical screen
// keeps 1080 logical pixels across its shorter side and follows the output's aspect along
// the longer one (1080 × 2400 at 9:20, 1080 × 1440 at 3:4, 1920 × 1080 at 16:9), within
// 9:22 tall and 16:9 wide; an output beyond those is letterboxed to the nearest of them.
// The column is drawn at the largest scale at which it fits (1 on a phone taller than 9:16,
// less on a tablet or a landscape window), centred. Widgets anchored to the top or the
// bottom edge move with those edges, and full-screen backdrops grow to every edge, so the
// design column's space beyond 1920 goes between the bands, where the board is.
#pragma once

#include <algorithm>

#include "platform/math.h"

namespace lt {

inline constexpr Vec2 kDesignScreen{1080.0f, 1920.0f};
inline constexpr float kShortSide = 1080.0f;
inline constexpr float kTallestAspect = 22.0f / 9.0f;  // long side over short, portrait
inline constexpr float kWidestAspect = 16.0f / 9.0f;   // long side over short, landscape

// The logical screen for an output of this size in pixels (any positive size).
inline Vec2 LogicalScreenFor(Vec2 output) {
    if (!(output.x > 0.0f) || !(output.y > 0.0f)) return kDesignScreen;
    if (output.y >= output.x) {
        const float aspect = std::min(output.y / output.x, kTallestAspect);
        return {kShortSide, std::round(kShortSide * aspect)};
    }
    const float aspect = std::min(output.x / output.y, kWidestAspect);
    return {std::round(kShortSide * aspect), kShortSide};
}

// A phone's insets (a notch, a home bar) in logical pixels: nothing interactive lies there.
struct SafeArea {
    float top = 0.0f;
    float bottom = 0.0f;
};

// The logical screen with its insets, and where the design column sits on it.
struct ScreenFit {
    Vec2 size = kDesignScreen;
    SafeArea safe;

    ScreenFit() = default;
    ScreenFit(Vec2 screen, SafeArea insets = {}) : size(screen), safe(insets) {}  // NOLINT: a plain screen converts

    // Logical pixels per design pixel: the column fits across and, within the insets, along.
    float Scale() const {
        const float usable = std::max(1.0f, size.y - safe.top - safe.bottom);
        const float s = std::min({size.x / kDesignScreen.x, usable / kDesignScreen.y, 1.0f});
        return s > 0.0f ? s : 1.0f;
    }
    // The whole screen in design pixels.
    Vec2 Design() const { return size * (1.0f / Scale()); }
    // How far the top band moves up and the bottom band down from their places on the
    // column, in design pixels, so that each keeps to its edge inside the insets.
    float TopShift() const { return std::max(0.0f, Design().y * 0.5f - safe.top / Scale() - kDesignScreen.y * 0.5f); }
    float BottomShift() const {
        return std::max(0.0f, Design().y * 0.5f - safe.bottom / Scale() - kDesignScreen.y * 0.5f);
    }
    bool operator==(const ScreenFit& o) const {
        return size.x == o.size.x && size.y == o.size.y && safe.top == o.safe.top && safe.bottom == o.safe.bottom;
    }
};

}  // namespace lt
