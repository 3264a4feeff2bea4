// The tutorials' drawings, made of the level screen's own: the spot, the dot, the lines.
#include "presentation/tutorial_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "platform/draw.h"
#include "platform/picture_registry.h"
#include "presentation/palette.h"

namespace lt {

namespace {

Color Faded(Color c, Color tint) { return c.WithAlpha(c.a * tint.a); }

// A small chevron pointing right: "becomes".
void Chevron(Canvas& c, Vec2 at, float r, Color color) {
    const Color one[] = {color};
    const std::array<Vec2, 3> v{{{at.x - r * 0.5f, at.y - r}, {at.x + r * 0.5f, at.y}, {at.x - r * 0.5f, at.y + r}}};
    c.Polyline(v, r * 0.32f, one, false);
}

// A piece of the loop under a dot: a gentle arch, as points from left to right in Steps
// equal steps.
template <int Steps>
std::array<Vec2, Steps + 1> Arch(Vec2 centre, float halfWidth, float rise) {
    std::array<Vec2, Steps + 1> pts;
    for (int i = 0; i <= Steps; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(Steps) * 2.0f - 1.0f;
        pts[static_cast<size_t>(i)] = {centre.x + u * halfWidth, centre.y + rise * u * u};
    }
    return pts;
}

// How a round is played, in three pictures: a spot; a spot with the dot put on it; the dot
// sending its two lines along the loop, one each way.
void Legend(Canvas& c, Vec2 size, Color tint) {
    const float cell = size.x / 5.0f;
    const float r = std::min(cell * 0.5f, size.y * 0.5f) * 0.62f;
    const Vec2 a{-2.0f * cell, 0.0f};
    const Vec2 b{-0.4f * cell, 0.0f};
    const Vec2 d{1.6f * cell, -r * 0.15f};
    const Color spot = Faded(palette::kSpot, tint);
    const Color white = Faded(palette::kWhite, tint);
    auto at = [&](Vec2 p, auto&& draw) {
        c.PushTransform(Affine2::Translation(p));
        draw();
        c.PopTransform();
    };
    at(a, [&] { Pictures::Draw("spot", c, {r * 2.0f, r * 2.0f}, spot); });
    Chevron(c, {(a.x + b.x) * 0.5f, 0.0f}, r * 0.35f, white);
    at(b, [&] {
        Pictures::Draw("spot", c, {r * 2.0f, r * 2.0f}, spot);
        Pictures::Draw("dot", c, {r * 1.5f, r * 1.5f}, white);
    });
    Chevron(c, {(b.x + d.x) * 0.5f - cell * 0.1f, 0.0f}, r * 0.35f, white);

    // The loop, faint, and the two lines running off along it from the dot.
    const float half = cell * 1.25f;
    const auto loop = Arch<24>(d, half, r * 0.9f);
    const Color guide[] = {Faded(palette::kGuide, tint)};
    c.Polyline(loop, r * 0.16f, guide, false);
    const Color line[] = {white};
    const size_t mid = loop.size() / 2;
    const size_t reach = mid * 3 / 4;
    const std::span<const Vec2> right = std::span(loop).subspan(mid, reach + 1);
    const std::span<const Vec2> left = std::span(loop).subspan(mid - reach, reach + 1);
    c.Polyline(right, r * 0.3f, line, false);
    c.Polyline(left, r * 0.3f, line, false);
    // Arrowheads where the lines are going.
    auto head = [&](Vec2 tip, Vec2 from) {
        const Vec2 towards = tip - from;
        const float length = std::max(Length(towards), 1e-6f);
        const Vec2 dir = towards * (1.0f / length);
        const Vec2 side{-dir.y, dir.x};
        const float k = r * 0.38f;
        const std::array<Vec2, 3> tri{tip + dir * k, tip - dir * (k * 0.4f) + side * k, tip - dir * (k * 0.4f) - side * k};
        c.FillPolygon(tri, white);
    };
    head(right.back(), right[right.size() - 2]);
    head(left.front(), left[1]);
    at(loop[mid], [&] { Pictures::Draw("dot", c, {r * 1.5f, r * 1.5f}, white); });
}

// An outline round something the caption talks about.
void Frame(Canvas& c, Vec2 size, Color tint) {
    const float w = std::max(4.0f, size.y * 0.08f);
    c.StrokeRoundedRect({-size.x * 0.5f + w * 0.5f, -size.y * 0.5f + w * 0.5f, size.x - w, size.y - w}, size.y * 0.5f, w, tint);
}

}  // namespace

void RegisterTutorialPictures() {
    Pictures::Register("tuto_legend", Legend);
    Pictures::Register("tuto_frame", Frame);
}

}  // namespace lt
