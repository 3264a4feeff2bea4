// The game's drawings. Each draws centred on the origin inside the box it is given.
#include "presentation/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/draw.h"
#include "platform/picture_registry.h"
#include "presentation/palette.h"

namespace lt {

namespace {

float Half(Vec2 size) { return std::min(size.x, size.y) * 0.5f; }

// The board: its colour, lighter toward the middle, as one shaded grid (a single pass
// over the screen, which matters to the software renderer).
void Board(Canvas& c, Vec2 size, Color tint) {
    constexpr int kColumns = 8;
    constexpr int kRows = 14;
    std::array<Vec2, (kColumns + 1) * (kRows + 1)> points;
    std::array<Color, points.size()> colors;
    std::array<int, kColumns * kRows * 6> indices;
    const Color light = palette::kBoardLight.WithAlpha(tint.a);
    for (int row = 0; row <= kRows; ++row) {
        for (int col = 0; col <= kColumns; ++col) {
            const float u = static_cast<float>(col) / kColumns - 0.5f;
            const float v = static_cast<float>(row) / kRows - 0.5f;
            const size_t at = static_cast<size_t>(row * (kColumns + 1) + col);
            points[at] = {u * size.x, v * size.y};
            // 1 in the middle, 0 at the corners, smoothly.
            const float d = std::min(1.0f, std::sqrt(u * u * 3.2f + v * v * 2.4f));
            const float glow = 0.55f * (1.0f - d * d * (3.0f - 2.0f * d));
            colors[at] = Mix(tint, light, glow);
        }
    }
    size_t n = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const int a = row * (kColumns + 1) + col;
            const int b = a + 1;
            const int d = a + kColumns + 1;
            for (const int i : {a, b, d + 1, a, d + 1, d}) indices[n++] = i;
        }
    }
    c.FillShaded(points, colors, indices);
}

// A spot on the first floor: an amber ring with a soft centre.
void Spot(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.FillCircle({}, r, tint.WithAlpha(0.22f * tint.a));
    c.StrokeCircle({}, r * 0.82f, r * 0.22f, tint);
    c.FillCircle({}, r * 0.22f, tint);
}

// A spot that sends its dot onto another loop: a ring with an inner ring.
void SpotOther(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.FillCircle({}, r, tint.WithAlpha(0.22f * tint.a));
    c.StrokeCircle({}, r * 0.82f, r * 0.2f, tint);
    c.StrokeCircle({}, r * 0.4f, r * 0.16f, tint);
}

// A second-floor spot: a rounded diamond.
void SpotUpper(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    const std::array<Vec2, 4> diamond{{{0, -r}, {r, 0}, {0, r}, {-r, 0}}};
    c.FillPolygon(diamond, tint.WithAlpha(0.25f * tint.a));
    const Color one[] = {tint};
    const std::array<Vec2, 4> inner{{{0, -r * 0.8f}, {r * 0.8f, 0}, {0, r * 0.8f}, {-r * 0.8f, 0}}};
    c.Polyline(inner, r * 0.18f, one, true);
    c.FillCircle({}, r * 0.2f, tint);
}

// A spot that cannot be taken: a grey ring with a cross.
void SpotBlocked(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.StrokeCircle({}, r * 0.8f, r * 0.18f, tint);
    const float k = r * 0.42f;
    const Color one[] = {tint};
    const std::array<Vec2, 2> a{{{-k, -k}, {k, k}}};
    const std::array<Vec2, 2> b{{{-k, k}, {k, -k}}};
    c.Polyline(a, r * 0.18f, one, false);
    c.Polyline(b, r * 0.18f, one, false);
}

// A placed dot: a disc in the side's colour with a thin contrasting rim.
void PlacedDot(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    const bool light = tint.r + tint.g + tint.b > 1.5f;
    c.FillCircle({}, r, (light ? palette::kInk : palette::kWhite).WithAlpha(0.85f * tint.a));
    c.FillCircle({}, r * 0.84f, tint);
}

// The newest dot of a side: a ring that the animation widens and fades.
void Pulse(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.StrokeCircle({}, r * 0.9f, r * 0.16f, tint);
}

// A line head: a small bright disc.
void Head(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    const bool light = tint.r + tint.g + tint.b > 1.5f;
    c.FillCircle({}, r, (light ? palette::kInk : palette::kWhite).WithAlpha(0.6f * tint.a));
    c.FillCircle({}, r * 0.78f, tint);
}

// A junction: where a branch leaves the loop, a small hollow diamond.
void Junction(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    const std::array<Vec2, 4> diamond{{{0, -r}, {r, 0}, {0, r}, {-r, 0}}};
    const Color one[] = {tint};
    c.Polyline(diamond, r * 0.28f, one, true);
}

std::array<Vec2, 10> StarPoints(float outer, float inner) {
    std::array<Vec2, 10> pts;
    for (size_t i = 0; i < pts.size(); ++i) {
        const float a = (static_cast<float>(i) * 36.0f) * kDegToRad;
        const float r = i % 2 == 0 ? outer : inner;
        pts[i] = {std::sin(a) * r, -std::cos(a) * r};
    }
    return pts;
}

void Star(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.FillPolygon(StarPoints(r, r * 0.45f), tint);
}

// Where a star was: a ring of sparks.
void Burst(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 45.0f * kDegToRad;
        c.FillCircle({std::sin(a) * r * 0.75f, std::cos(a) * r * 0.75f}, r * 0.14f, tint);
    }
    c.StrokeCircle({}, r * 0.4f, r * 0.1f, tint);
}

// Where a tap placed nothing: a thin ring that widens and fades.
void Ripple(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.StrokeCircle({}, r * 0.85f, r * 0.12f, tint);
}

// Where two heads met: a small spark of six points round a bright centre.
void Spark(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 60.0f * kDegToRad;
        c.FillCircle({std::sin(a) * r * 0.7f, std::cos(a) * r * 0.7f}, r * 0.11f, tint);
    }
    c.FillCircle({}, r * 0.22f, tint);
}

// Remaining dots of a side: three dots in a row (the fill shows how many are left).
void Dots3(Canvas& c, Vec2 size, Color tint) {
    const float r = std::min(size.x / 6.0f, size.y * 0.5f) * 0.78f;
    for (int i = 0; i < 3; ++i) {
        const Vec2 at{(static_cast<float>(i) - 1.0f) * size.x / 3.0f, 0.0f};
        const bool light = tint.r + tint.g + tint.b > 1.5f;
        c.FillCircle(at, r, (light ? palette::kInk : palette::kWhite).WithAlpha(0.7f * tint.a));
        c.FillCircle(at, r * 0.82f, tint);
    }
}

// The cover that hides the level while it is left: a quiet pattern of rings.
void Cover(Canvas& c, Vec2 size, Color tint) {
    c.FillRect({-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, tint);
    const Color ring = palette::kWhite.WithAlpha(0.06f * tint.a);
    for (int i = 1; i <= 6; ++i) c.StrokeCircle({}, size.y * 0.09f * static_cast<float>(i), 6.0f, ring);
}

void IconRestart(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.8f;
    c.FillArc({}, r * 0.72f, r, 40.0f, 290.0f, tint);
    const std::array<Vec2, 3> head{{{r * 0.35f, -r * 1.25f}, {r * 1.05f, -r * 0.7f}, {r * 0.25f, -r * 0.35f}}};
    c.FillPolygon(head, tint);
}

void IconNext(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.8f;
    const std::array<Vec2, 3> tri{{{-r * 0.7f, -r}, {r * 0.9f, 0}, {-r * 0.7f, r}}};
    c.FillPolygon(tri, tint);
}

// A light bulb: the glass, its neck and the screw base, y down.
void IconHint(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 1.15f;
    c.FillCircle({0.0f, -r * 0.22f}, r * 0.56f, tint);
    const std::array<Vec2, 4> neck{{{-r * 0.34f, r * 0.1f}, {r * 0.34f, r * 0.1f}, {r * 0.24f, r * 0.46f}, {-r * 0.24f, r * 0.46f}}};
    c.FillPolygon(neck, tint);
    c.FillRoundedRect({-r * 0.27f, r * 0.52f, r * 0.54f, r * 0.14f}, r * 0.07f, tint);
    c.FillRoundedRect({-r * 0.22f, r * 0.72f, r * 0.44f, r * 0.14f}, r * 0.07f, tint);
    // The glint on the glass.
    const bool light = tint.r + tint.g + tint.b > 1.5f;
    const Color glint = (light ? palette::kWhite : palette::kInk).WithAlpha(0.55f * tint.a);
    c.FillArc({0.0f, -r * 0.22f}, r * 0.3f, r * 0.4f, 200.0f, 70.0f, glint);
}

void IconMenu(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.8f;
    for (int i = -1; i <= 1; ++i) {
        c.FillRoundedRect({-r, static_cast<float>(i) * r * 0.7f - r * 0.14f, 2 * r, r * 0.28f}, r * 0.14f, tint);
    }
}

// Two upright bars.
void IconPause(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.7f;
    c.FillRoundedRect({-r * 0.75f, -r, r * 0.5f, 2 * r}, r * 0.16f, tint);
    c.FillRoundedRect({r * 0.25f, -r, r * 0.5f, 2 * r}, r * 0.16f, tint);
}

void IconClose(Canvas& c, Vec2 size, Color tint) {
    const float k = Half(size) * 0.62f;
    const Color one[] = {tint};
    const std::array<Vec2, 2> a{{{-k, -k}, {k, k}}};
    const std::array<Vec2, 2> b{{{-k, k}, {k, -k}}};
    c.Polyline(a, k * 0.34f, one, false);
    c.Polyline(b, k * 0.34f, one, false);
}

// A cup on a short stem: the achievements.
void IconTrophy(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.FillArc({0.0f, -r * 0.35f}, 0.0f, r * 0.72f, 90.0f, 180.0f, tint);
    c.FillRect({-r * 0.72f, -r * 0.75f, r * 1.44f, r * 0.42f}, tint);
    c.StrokeCircle({-r * 0.78f, -r * 0.42f}, r * 0.28f, r * 0.13f, tint);
    c.StrokeCircle({r * 0.78f, -r * 0.42f}, r * 0.28f, r * 0.13f, tint);
    c.FillRect({-r * 0.12f, r * 0.3f, r * 0.24f, r * 0.4f}, tint);
    c.FillRoundedRect({-r * 0.5f, r * 0.66f, r, r * 0.26f}, r * 0.08f, tint);
}

// A screen with a stroke through it: no advertisements.
void IconNoAds(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.StrokeRoundedRect({-r, -r * 0.7f, 2.0f * r, 1.4f * r}, r * 0.2f, r * 0.16f, tint);
    c.FillRoundedRect({-r * 0.45f, -r * 0.25f, r * 0.9f, r * 0.5f}, r * 0.1f, tint);
    const Color one[] = {tint};
    const std::array<Vec2, 2> stroke{{{-r * 1.05f, r * 1.0f}, {r * 1.05f, -r * 1.0f}}};
    c.Polyline(stroke, r * 0.2f, one, false);
}

// The loop with a white and a black dot, each sending a line both ways round it: the
// game in one picture, for the house card.
void TipLoop(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.78f;
    const float w = r * 0.12f;
    c.StrokeCircle({}, r, w * 0.5f, palette::kGuide.WithAlpha(palette::kGuide.a * tint.a));
    c.FillArc({}, r - w * 0.5f, r + w * 0.5f, 215.0f - 80.0f, 160.0f, palette::kWhiteTrail.WithAlpha(tint.a));
    c.FillArc({}, r - w * 0.5f, r + w * 0.5f, 35.0f - 70.0f, 140.0f, palette::kBlackTrail.WithAlpha(tint.a));
    auto at = [r](float degrees) {
        const float a = degrees * kDegToRad;
        return Vec2{std::sin(a) * r, -std::cos(a) * r};
    };
    c.FillCircle(at(215.0f), w * 1.5f, palette::kInk.WithAlpha(0.85f * tint.a));
    c.FillCircle(at(215.0f), w * 1.25f, palette::kWhite.WithAlpha(tint.a));
    c.FillCircle(at(35.0f), w * 1.5f, palette::kWhite.WithAlpha(0.85f * tint.a));
    c.FillCircle(at(35.0f), w * 1.25f, palette::kBlack.WithAlpha(tint.a));
}

// Two players: a white and a black dot side by side.
void TipTwo(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.34f;
    c.FillCircle({-r * 1.2f, 0.0f}, r * 1.1f, palette::kInk.WithAlpha(0.85f * tint.a));
    c.FillCircle({-r * 1.2f, 0.0f}, r, palette::kWhite.WithAlpha(tint.a));
    c.FillCircle({r * 1.2f, 0.0f}, r * 1.1f, palette::kWhite.WithAlpha(0.85f * tint.a));
    c.FillCircle({r * 1.2f, 0.0f}, r, palette::kBlack.WithAlpha(tint.a));
}

}  // namespace

void RegisterGamePictures() {
    Pictures::Register("board", Board);
    Pictures::Register("spot", Spot);
    Pictures::Register("spot_other", SpotOther);
    Pictures::Register("spot_upper", SpotUpper);
    Pictures::Register("spot_blocked", SpotBlocked);
    Pictures::Register("dot", PlacedDot);
    Pictures::Register("pulse", Pulse);
    Pictures::Register("head", Head);
    Pictures::Register("junction", Junction);
    Pictures::Register("star", Star);
    Pictures::Register("burst", Burst);
    Pictures::Register("dots3", Dots3);
    Pictures::Register("ripple", Ripple);
    Pictures::Register("spark", Spark);
    Pictures::Register("cover", Cover);
    Pictures::Register("icon_restart", IconRestart);
    Pictures::Register("icon_next", IconNext);
    Pictures::Register("icon_hint", IconHint);
    Pictures::Register("icon_menu", IconMenu);
    Pictures::Register("icon_pause", IconPause);
    Pictures::Register("icon_close", IconClose);
    Pictures::Register("icon_trophy", IconTrophy);
    Pictures::Register("icon_noads", IconNoAds);
    Pictures::Register("tip_loop", TipLoop);
    Pictures::Register("tip_two", TipTwo);
}

}  // namespace lt
