#include "platform/sdl/triangle_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lt {
namespace {

// Positions in 256ths of a pixel, as GL rasterisers keep them, so that a shape's edge lies
// where the canvas put it; a pixel's centre is at 128 past its corner.
constexpr int kSubBits = 8;
constexpr int64_t kSub = int64_t{1} << kSubBits;
constexpr int64_t kHalf = kSub / 2;

struct Point2 {
    int64_t x = 0;
    int64_t y = 0;
};

// Farther than any picture reaches, and near enough that the edge arithmetic stays in range.
constexpr float kFarthest = 1 << 20;
// Triangles at most this many pixels wide are filled by testing every pixel of their rows.
constexpr int64_t kTestedWidth = 12;

Point2 Fixed(SDL_FPoint p) {
    const auto fixed = [](float v) {
        const float c = std::clamp(std::isfinite(v) ? v : 0.0f, -kFarthest, kFarthest) * static_cast<float>(kSub);
        // Rounded to the nearest 256th (a library call would cost a twentieth of the fill).
        return static_cast<int64_t>(c >= 0.0f ? c + 0.5f : c - 0.5f);
    };
    return {fixed(p.x), fixed(p.y)};
}

// The first and past the last pixel whose centre lies within [lo, hi] (in 256ths).
int64_t FirstCentre(int64_t lo) { return -((kHalf - lo) >> kSubBits); }
int64_t PastLastCentre(int64_t hi) { return ((hi - kHalf) >> kSubBits) + 1; }

// Twice the signed area of a, b, p: positive when p lies left of a→b as the triangle winds.
int64_t Edge(Point2 a, Point2 b, int64_t px, int64_t py) { return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x); }

// The least edge value of a pixel inside: a centre exactly on an edge belongs to the one of
// the two triangles that share it for which the edge runs down the screen (or, level, left).
int64_t Threshold(Point2 a, Point2 b) {
    const int64_t dy = b.y - a.y;
    return dy > 0 || (dy == 0 && b.x < a.x) ? 0 : 1;
}

inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Straight-alpha colour over an ARGB8888 pixel, in the very arithmetic of SDL's own blit (each
// product shifted down by 8), so that a translucent shape comes out as SDL's renderer drew it.
inline uint32_t Over(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a >= 255) return Pack(r, g, b, 255);
    if (a == 0) return d;
    const uint32_t ia = 255 - a;
    // Two channels a multiplication, 16 bits apart: each product is below 2^16 and each sum of
    // the two shifted products below 256, so no channel spills into the next.
    constexpr uint32_t kLow = 0x00FF00FFu;
    const uint32_t sourceRb = (r << 16) | b;
    const uint32_t sourceAg = (255u << 16) | g;
    const uint32_t rb = (((sourceRb * a) >> 8) & kLow) + ((((d & kLow) * ia) >> 8) & kLow);
    const uint32_t ag = (((sourceAg * a) >> 8) & kLow) + (((((d >> 8) & kLow) * ia) >> 8) & kLow);
    return rb | (ag << 8);
}

// A channel's level, cut down to a whole one as SDL's filler cuts its weighted sums.
inline uint32_t Channel(float v) { return static_cast<uint32_t>(std::clamp(v + 1e-3f, 0.0f, 255.0f)); }

// floor(a / b) for b > 0; through a floating-point division, set right against the integers
// (an integer division costs several times as much, and a triangle takes six).
int64_t FloorDiv(int64_t a, int64_t b) {
    auto q = static_cast<int64_t>(std::floor(static_cast<double>(a) / static_cast<double>(b)));
    const int64_t r = a - q * b;
    if (r < 0) --q;
    if (r >= b) ++q;
    return q;
}

// floor(m / d) for an m that changes by the same amount every row, walked without a division.
struct FloorWalk {
    int64_t q = 0;
    int64_t r = 0;  // m = q * d + r, 0 <= r < d
    int64_t d = 1;
    int64_t dq = 0;
    int64_t dr = 0;

    FloorWalk(int64_t m, int64_t divisor, int64_t perRow) : d(divisor) {
        q = FloorDiv(m, d);
        r = m - q * d;
        dq = FloorDiv(perRow, d);
        dr = perRow - dq * d;
    }
    void Next() {
        q += dq;
        r += dr;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};

// Where along a row (in pixels past the triangle's left) an edge lets pixels in: from a
// least one (the edge's value grows along the row), up to a greatest one (it falls), or
// everywhere or nowhere (a level edge).
struct EdgeBound {
    enum class Kind { From, To, Level } kind;
    FloorWalk walk;
    int64_t e;        // the edge's value at the row's first pixel
    int64_t perRow;   // its change from row to row
    int64_t threshold;

    static EdgeBound Make(int64_t e, int64_t step, int64_t perRow, int64_t threshold) {
        if (step > 0) {
            // The least k with e + step k >= threshold: ceil((threshold - e) / step).
            return {Kind::From, FloorWalk(threshold - e + step - 1, step, -perRow), e, perRow, threshold};
        }
        if (step < 0) {
            // The greatest: floor((e - threshold) / -step).
            return {Kind::To, FloorWalk(e - threshold, -step, perRow), e, perRow, threshold};
        }
        return {Kind::Level, FloorWalk(0, 1, 0), e, perRow, threshold};
    }
    void Apply(int64_t& from, int64_t& to) const {
        switch (kind) {
            case Kind::From: from = std::max(from, walk.q); break;
            case Kind::To: to = std::min(to, walk.q); break;
            case Kind::Level:
                if (e < threshold) to = from - 1;
                break;
        }
    }
    void Next() {
        e += perRow;
        if (kind != Kind::Level) walk.Next();
    }
};

void FillOne(SDL_Surface& surface, const FillClip& clip, const SDL_Vertex& va, const SDL_Vertex& vb,
             const SDL_Vertex& vc, bool blend) {
    Point2 a = Fixed(va.position);
    Point2 b = Fixed(vb.position);
    Point2 c = Fixed(vc.position);
    SDL_Color ca = va.color;
    SDL_Color cb = vb.color;
    SDL_Color cc = vc.color;
    int64_t area = Edge(a, b, c.x, c.y);
    if (area == 0) return;
    if (area < 0) {
        std::swap(b, c);
        std::swap(cb, cc);
        area = -area;
    }
    // Pixels whose centres can lie inside, within the clip.
    const int64_t left = std::max<int64_t>(clip.x, FirstCentre(std::min({a.x, b.x, c.x})));
    const int64_t right = std::min<int64_t>(clip.x + clip.w, PastLastCentre(std::max({a.x, b.x, c.x})));
    const int64_t top = std::max<int64_t>(clip.y, FirstCentre(std::min({a.y, b.y, c.y})));
    const int64_t bottom = std::min<int64_t>(clip.y + clip.h, PastLastCentre(std::max({a.y, b.y, c.y})));
    if (left >= right || top >= bottom) return;

    // The edge opposite each vertex: its value is that vertex's weight.
    const int64_t t0 = Threshold(b, c);
    const int64_t t1 = Threshold(c, a);
    const int64_t t2 = Threshold(a, b);
    const int64_t step0 = -(c.y - b.y) * kSub;
    const int64_t step1 = -(a.y - c.y) * kSub;
    const int64_t step2 = -(b.y - a.y) * kSub;
    const bool uniform = ca.r == cb.r && ca.g == cb.g && ca.b == cb.b && ca.a == cb.a && ca.r == cc.r &&
                         ca.g == cc.g && ca.b == cc.b && ca.a == cc.a;
    const bool sameColour = ca.r == cb.r && ca.g == cb.g && ca.b == cb.b && ca.r == cc.r && ca.g == cc.g && ca.b == cc.b;
    // Each channel is a plane over the pixels: its value at a pixel, and its step to the next.
    const float inv = 1.0f / static_cast<float>(area);
    const auto plane = [&](Uint8 SDL_Color::*channel, int64_t e0, int64_t e1, int64_t e2) {
        return (static_cast<float>(e0) * static_cast<float>(ca.*channel) +
                static_cast<float>(e1) * static_cast<float>(cb.*channel) +
                static_cast<float>(e2) * static_cast<float>(cc.*channel)) *
               inv;
    };
    const float stepR = plane(&SDL_Color::r, step0, step1, step2);
    const float stepG = plane(&SDL_Color::g, step0, step1, step2);
    const float stepB = plane(&SDL_Color::b, step0, step1, step2);
    const float stepA = plane(&SDL_Color::a, step0, step1, step2);
    const uint32_t solid = Pack(ca.r, ca.g, ca.b, ca.a);
    auto* pixels = static_cast<uint8_t*>(surface.pixels);
    // Paints pixels `from` to `to` past `left` of a row, the edges' values given at `left`.
    const auto paint = [&](int64_t py, int64_t from, int64_t to, int64_t e0, int64_t e1, int64_t e2) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + py * surface.pitch) + left;
        if (uniform) {
            if (!blend || ca.a == 255) {
                std::fill(row + from, row + to + 1, solid);
            } else {
                for (int64_t x = from; x <= to; ++x) row[x] = Over(row[x], ca.r, ca.g, ca.b, ca.a);
            }
            return;
        }
        const int64_t f0 = e0 + step0 * from;
        const int64_t f1 = e1 + step1 * from;
        const int64_t f2 = e2 + step2 * from;
        if (sameColour) {
            // An edge's soft fringe: one colour, its alpha ramping. The alpha in 16.16 fixed
            // point, a hair over, so that a whole level is not cut to the one below.
            auto alpha = static_cast<int32_t>((plane(&SDL_Color::a, f0, f1, f2) + 1e-3f) * 65536.0f);
            const auto alphaStep = static_cast<int32_t>(stepA * 65536.0f);
            for (int64_t x = from; x <= to; ++x, alpha += alphaStep) {
                const auto al = static_cast<uint32_t>(std::clamp(alpha >> 16, 0, 255));
                row[x] = blend ? Over(row[x], ca.r, ca.g, ca.b, al) : Pack(ca.r, ca.g, ca.b, al);
            }
            return;
        }
        float r = plane(&SDL_Color::r, f0, f1, f2);
        float g = plane(&SDL_Color::g, f0, f1, f2);
        float bl = plane(&SDL_Color::b, f0, f1, f2);
        float al = plane(&SDL_Color::a, f0, f1, f2);
        for (int64_t x = from; x <= to; ++x, r += stepR, g += stepG, bl += stepB, al += stepA) {
            row[x] = blend ? Over(row[x], Channel(r), Channel(g), Channel(bl), Channel(al))
                           : Pack(Channel(r), Channel(g), Channel(bl), Channel(al));
        }
    };
    const int64_t cx = left * kSub + kHalf;
    const int64_t cy = top * kSub + kHalf;
    const int64_t width = right - left;
    if (width <= kTestedWidth) {
        // Narrow: each pixel's centre tested against the edges, which costs less than
        // working out where the edges cross each row.
        const int64_t rowStep0 = (c.x - b.x) * kSub;
        const int64_t rowStep1 = (a.x - c.x) * kSub;
        const int64_t rowStep2 = (b.x - a.x) * kSub;
        int64_t e0 = Edge(b, c, cx, cy);
        int64_t e1 = Edge(c, a, cx, cy);
        int64_t e2 = Edge(a, b, cx, cy);
        for (int64_t py = top; py < bottom; ++py, e0 += rowStep0, e1 += rowStep1, e2 += rowStep2) {
            int64_t from = -1;
            int64_t to = -1;
            int64_t g0 = e0;
            int64_t g1 = e1;
            int64_t g2 = e2;
            for (int64_t x = 0; x < width; ++x, g0 += step0, g1 += step1, g2 += step2) {
                if (g0 >= t0 && g1 >= t1 && g2 >= t2) {
                    if (from < 0) from = x;
                    to = x;
                } else if (from >= 0) {
                    break;  // a triangle's row is one run
                }
            }
            if (from >= 0) paint(py, from, to, e0, e1, e2);
        }
        return;
    }
    EdgeBound bound0 = EdgeBound::Make(Edge(b, c, cx, cy), step0, (c.x - b.x) * kSub, t0);
    EdgeBound bound1 = EdgeBound::Make(Edge(c, a, cx, cy), step1, (a.x - c.x) * kSub, t1);
    EdgeBound bound2 = EdgeBound::Make(Edge(a, b, cx, cy), step2, (b.x - a.x) * kSub, t2);
    for (int64_t py = top; py < bottom; ++py, bound0.Next(), bound1.Next(), bound2.Next()) {
        // The row's run: the pixels past `left` where every edge keeps its threshold.
        int64_t from = 0;
        int64_t to = width - 1;
        bound0.Apply(from, to);
        bound1.Apply(from, to);
        bound2.Apply(from, to);
        if (from <= to) paint(py, from, to, bound0.e, bound1.e, bound2.e);
    }
}

}  // namespace

bool FillsFormat(const SDL_Surface& surface) {
    // A window's surface is often XRGB8888: the same bytes, its alpha unused.
    return surface.format != nullptr &&
           (surface.format->format == SDL_PIXELFORMAT_ARGB8888 || surface.format->format == SDL_PIXELFORMAT_RGB888);
}

void FillTriangles(SDL_Surface& surface, const FillClip& clip, std::span<const SDL_Vertex> vertices,
                   std::span<const int> indices, bool blend) {
    if (!FillsFormat(surface)) return;
    FillClip within = clip;
    within.x = std::max(0, clip.x);
    within.y = std::max(0, clip.y);
    within.w = std::min(clip.x + clip.w, surface.w) - within.x;
    within.h = std::min(clip.y + clip.h, surface.h) - within.y;
    if (within.w <= 0 || within.h <= 0) return;
    const bool locked = SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) == 0;
    const auto n = static_cast<int>(vertices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int i = indices[t];
        const int j = indices[t + 1];
        const int k = indices[t + 2];
        if (i < 0 || j < 0 || k < 0 || i >= n || j >= n || k >= n) continue;
        FillOne(surface, within, vertices[static_cast<size_t>(i)], vertices[static_cast<size_t>(j)],
                vertices[static_cast<size_t>(k)], blend);
    }
    if (locked) SDL_UnlockSurface(&surface);
}

}  // namespace lt
