// The offscreen picture's own triangle filler: which pixels a triangle covers (walked row by
// row, it must agree with testing every pixel's centre, vertices between pixels included), meshes that tile a region cover each
// pixel exactly once, colours are blended over what is there, and the clip holds.
#include "platform/sdl/triangle_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace lt {
namespace {

constexpr int kSide = 64;

struct Surface {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    Surface() { Fill(0xFF000000u); }
    ~Surface() { SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    uint32_t At(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
    }
    void Fill(uint32_t argb) {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = argb;
            }
        }
    }
};

const FillClip kWhole{0, 0, kSide, kSide};

SDL_Vertex V(float x, float y, SDL_Color c = {255, 255, 255, 255}) { return {{x, y}, c, {0.0f, 0.0f}}; }

// Whether a pixel's centre lies inside the triangle, tested on its own: strictly inside, or
// on an edge that runs down the screen (or level and to the left) as the triangle winds
// clockwise on the screen.
bool CentreInside(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, int px, int py) {
    const double x = px + 0.5;
    const double y = py + 0.5;
    auto edge = [&](SDL_FPoint p, SDL_FPoint q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
    if (edge(a, b) == 0.0 && (c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x) == 0.0) return false;
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0) std::swap(b, c);
    auto owns = [](SDL_FPoint p, SDL_FPoint q) { return q.y > p.y || (q.y == p.y && q.x < p.x); };
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
        const double e = edge(p, q);
        if (e < 0.0 || (e == 0.0 && !owns(p, q))) return false;
    }
    return true;
}

struct TriangleCase {
    std::string name;
    SDL_FPoint a, b, c;
};

class TriangleCoverage : public testing::TestWithParam<TriangleCase> {};

TEST_P(TriangleCoverage, RowByRowCoversThePixelsWhoseCentresAreInside) {
    const TriangleCase& t = GetParam();
    Surface surface;
    const SDL_Vertex vertices[3] = {V(t.a.x, t.a.y), V(t.b.x, t.b.y), V(t.c.x, t.c.y)};
    const int indices[3] = {0, 1, 2};
    FillTriangles(*surface.s, kWhole, vertices, indices, false);
    int covered = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool inside = CentreInside(t.a, t.b, t.c, x, y);
            covered += inside ? 1 : 0;
            ASSERT_EQ(surface.At(x, y) == 0xFFFFFFFFu, inside) << "pixel " << x << "," << y;
        }
    }
    if (t.name.find("Nothing") == std::string::npos) {
        EXPECT_GT(covered, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriangleCoverage,
    testing::Values(TriangleCase{"RightAngleClockwise", {4, 4}, {40, 4}, {4, 40}},
                    TriangleCase{"RightAngleAnticlockwise", {4, 4}, {4, 40}, {40, 4}},
                    TriangleCase{"TallSliver", {10, 0}, {12, 63}, {11, 30}},
                    TriangleCase{"WideSliver", {0, 20}, {63, 22}, {30, 21}},
                    TriangleCase{"SteepAndShallowEdges", {3, 60}, {50, 2}, {61, 59}},
                    TriangleCase{"PartlyOffTheSurface", {-30, -10}, {40, 20}, {-5, 90}},
                    TriangleCase{"NothingOffTheSurface", {-30, -10}, {-2, -3}, {-20, -40}},
                    TriangleCase{"NothingFlat", {5, 5}, {20, 20}, {35, 35}},
                    TriangleCase{"EdgesThroughPixelCentres", {1, 1}, {9, 5}, {5, 61}},
                    TriangleCase{"OnePixel", {7, 7}, {8, 7}, {7, 8}},
                    // Vertices between whole pixels stay where they are put (to a 256th).
                    TriangleCase{"VerticesOnPixelCentres", {4.5f, 4.5f}, {40.5f, 4.5f}, {4.5f, 40.5f}},
                    TriangleCase{"FractionalVertices", {3.25f, 4.625f}, {50.375f, 9.125f}, {20.875f, 58.75f}},
                    TriangleCase{"FractionalSliver", {10.3125f, 0.5f}, {10.6875f, 63.25f}, {10.5625f, 30.125f}},
                    TriangleCase{"FractionalWideSliver", {0.75f, 20.25f}, {63.5f, 21.875f}, {30.125f, 20.625f}},
                    TriangleCase{"NothingBetweenCentres", {10.625f, 3.5625f}, {11.375f, 3.625f}, {11.0f, 40.0f}}),
    [](const testing::TestParamInfo<TriangleCase>& shape) { return shape.param.name; });

struct MeshCase {
    std::string name;
    std::vector<SDL_FPoint> points;
    std::vector<int> indices;
    // The region the mesh tiles, as a test of a pixel: 1 inside, 0 outside, -1 a centre on
    // its outline, which the region may or may not own.
    int (*inside)(int x, int y);
};

class Tiling : public testing::TestWithParam<MeshCase> {};

// Half-covered pixels would show a seam and doubly covered ones a darker line in a
// translucent shape: a tiling blended once over black leaves one value inside, none outside.
TEST_P(Tiling, EveryPixelOfTheRegionIsBlendedExactlyOnce) {
    const MeshCase& m = GetParam();
    Surface surface;
    std::vector<SDL_Vertex> vertices;
    for (const SDL_FPoint& p : m.points) vertices.push_back(V(p.x, p.y, {255, 255, 255, 128}));
    FillTriangles(*surface.s, kWhole, vertices, m.indices, true);
    const uint32_t once = 0xFD7F7F7Fu;  // 128 of white over black, as SDL's blit has it
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int in = m.inside(x, y);
            const uint32_t at = surface.At(x, y);
            if (in < 0) {
                ASSERT_TRUE(at == once || at == 0xFF000000u) << "pixel " << x << "," << y;
            } else {
                ASSERT_EQ(at, in == 1 ? once : 0xFF000000u) << "pixel " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, Tiling,
    testing::Values(
        MeshCase{"SquareCutOneWay", {{8, 8}, {40, 8}, {40, 40}, {8, 40}}, {0, 1, 2, 0, 2, 3},
                 [](int x, int y) { return x >= 8 && x < 40 && y >= 8 && y < 40 ? 1 : 0; }},
        MeshCase{"SquareCutTheOtherWay", {{8, 8}, {40, 8}, {40, 40}, {8, 40}}, {0, 1, 3, 1, 2, 3},
                 [](int x, int y) { return x >= 8 && x < 40 && y >= 8 && y < 40 ? 1 : 0; }},
        MeshCase{"SquareOffTheGrid", {{8.25f, 8.75f}, {40.5f, 8.75f}, {40.5f, 40.25f}, {8.25f, 40.25f}}, {0, 1, 2, 0, 2, 3},
                 [](int x, int y) {
                     const double cx = x + 0.5;
                     const double cy = y + 0.5;
                     if (cx == 40.5 && cy > 8.75 && cy < 40.25) return -1;
                     return cx > 8.25 && cx < 40.5 && cy > 8.75 && cy < 40.25 ? 1 : 0;
                 }},
        MeshCase{"FanAroundACentreOffTheGrid",
                 {{31, 17}, {0, 0}, {63, 0}, {63, 63}, {0, 63}},
                 {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1},
                 [](int x, int y) { return x < 63 && y < 63 ? 1 : 0; }},
        MeshCase{"StripBothWindings",
                 {{2, 10}, {2, 20}, {21, 13}, {21, 25}, {45, 9}, {45, 30}},
                 {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5},
                 [](int x, int y) {
                     // Below the upper edges and above the lower ones, from x 2 to 45.
                     const double cx = x + 0.5;
                     const double cy = y + 0.5;
                     if (cx < 2 || cx > 45) return 0;
                     const double top = cx < 21 ? 10 + (cx - 2) * 3.0 / 19.0 : 13 - (cx - 21) * 4.0 / 24.0;
                     const double bottom = cx < 21 ? 20 + (cx - 2) * 5.0 / 19.0 : 25 + (cx - 21) * 5.0 / 24.0;
                     if (std::fabs(cy - top) < 1e-9 || std::fabs(cy - bottom) < 1e-9) return -1;
                     return cy > top && cy < bottom ? 1 : 0;
                 }}),
    [](const testing::TestParamInfo<MeshCase>& mesh) { return mesh.param.name; });

TEST(TriangleFill, ColoursAreWrittenOrBlendedOverWhatIsThereAsSdlsBlitBlendsThem) {
    Surface surface;
    surface.Fill(0xFF204060u);
    const SDL_Vertex solid[3] = {V(0, 0, {10, 20, 30, 255}), V(20, 0, {10, 20, 30, 255}), V(0, 20, {10, 20, 30, 255})};
    const int indices[3] = {0, 1, 2};
    FillTriangles(*surface.s, kWhole, solid, indices, false);
    EXPECT_EQ(surface.At(2, 2), 0xFF0A141Eu);
    EXPECT_EQ(surface.At(50, 50), 0xFF204060u);

    // A translucent colour over a pixel comes out as SDL's own blit of that colour over it.
    SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* under = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(under, nullptr);
    SDL_SetSurfaceBlendMode(one, SDL_BLENDMODE_BLEND);
    for (const uint32_t below : {0xFF204060u, 0xFFFFFFFFu, 0x80102030u}) {
        for (const SDL_Color c : {SDL_Color{255, 255, 255, 128}, SDL_Color{200, 10, 90, 1}, SDL_Color{0, 0, 0, 254},
                                  SDL_Color{17, 230, 101, 77}}) {
            surface.Fill(below);
            const SDL_Vertex t[3] = {V(0, 0, c), V(30, 0, c), V(0, 30, c)};
            FillTriangles(*surface.s, kWhole, t, indices, true);
            *static_cast<uint32_t*>(under->pixels) = below;
            *static_cast<uint32_t*>(one->pixels) = (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
            SDL_BlitSurface(one, nullptr, under, nullptr);
            EXPECT_EQ(surface.At(3, 3), *static_cast<uint32_t*>(under->pixels))
                << int{c.r} << "," << int{c.g} << "," << int{c.b} << "," << int{c.a} << " over " << std::hex << below;
        }
    }
    SDL_FreeSurface(one);
    SDL_FreeSurface(under);

    // Across a triangle the colour follows its vertices': from opaque red to clear.
    surface.Fill(0xFF000000u);
    const SDL_Vertex ramp[3] = {V(0, 0, {255, 0, 0, 255}), V(64, 0, {255, 0, 0, 0}), V(0, 64, {255, 0, 0, 255})};
    FillTriangles(*surface.s, kWhole, ramp, indices, true);
    const auto red = [&](int x) { return (surface.At(x, 0) >> 16) & 0xFF; };
    EXPECT_GE(red(0), 250u);
    EXPECT_NEAR(static_cast<double>(red(31)), 127.0, 3.0);
    EXPECT_LE(red(62), 6u);
    for (int x = 1; x < 63; ++x) EXPECT_LE(red(x), red(x - 1)) << "x " << x;
}

TEST(TriangleFill, NothingIsDrawnOutsideTheClipOrFromBadIndices) {
    Surface surface;
    const SDL_Vertex vertices[3] = {V(-10, -10), V(100, -10), V(-10, 100)};
    const int indices[6] = {0, 1, 2, 0, 1, 7};
    FillTriangles(*surface.s, FillClip{10, 20, 5, 6}, vertices, indices, false);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool in = x >= 10 && x < 15 && y >= 20 && y < 26;
            ASSERT_EQ(surface.At(x, y) == 0xFFFFFFFFu, in) << "pixel " << x << "," << y;
        }
    }
    // A clip reaching past the surface is cut to it.
    FillTriangles(*surface.s, FillClip{-100, -100, 1000, 1000}, vertices, indices, false);
    EXPECT_EQ(surface.At(63, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace lt
