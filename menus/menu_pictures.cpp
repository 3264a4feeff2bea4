// Each picture draws centred on the origin inside its box; screen widgets are y down.
#include "menus/menu_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/draw.h"
#include "platform/picture_registry.h"
#include "presentation/palette.h"

namespace lt {

namespace {

float Half(Vec2 size) { return std::min(size.x, size.y) * 0.5f; }

// Points of a rounded loop (a squashed circle with a waist), the shape of the logo, from
// one angle to another in Steps equal steps.
template <int Steps>
std::array<Vec2, Steps + 1> LoopPoints(float rx, float ry, float from, float to) {
    std::array<Vec2, Steps + 1> pts;
    for (int i = 0; i <= Steps; ++i) {
        const float a = (from + (to - from) * static_cast<float>(i) / static_cast<float>(Steps)) * kPi / 180.0f;
        const float waist = 1.0f - 0.18f * std::cos(2.0f * a) * std::cos(2.0f * a);
        pts[static_cast<size_t>(i)] = {std::sin(a) * rx, -std::cos(a) * ry * waist};
    }
    return pts;
}

// The logo: a loop drawn by two lines, white and black, running from one dot round in
// opposite directions, as in a round; the white one has covered the larger share.
void Logo(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    const float rx = r * 0.92f;
    const float ry = r * 0.74f;
    const float w = r * 0.13f;
    const auto guide = LoopPoints<96>(rx, ry, 0.0f, 360.0f);
    const Color faint[] = {palette::kWhite.WithAlpha(0.25f * tint.a)};
    c.Polyline(guide, w * 0.35f, faint, true);
    const Color white = palette::kWhite.WithAlpha(tint.a);
    const Color black = palette::kBlack.WithAlpha(tint.a);
    const auto whiteRun = LoopPoints<70>(rx, ry, 180.0f, 180.0f + 205.0f);
    const auto blackRun = LoopPoints<44>(rx, ry, 180.0f, 180.0f - 130.0f);
    const Color whiteLine[] = {white};
    const Color blackLine[] = {black};
    c.Polyline(blackRun, w, blackLine, false);
    c.Polyline(whiteRun, w, whiteLine, false);
    // The dot both lines left from, and their heads.
    c.FillCircle(whiteRun.front(), w * 1.25f, palette::kSpot.WithAlpha(tint.a));
    c.FillCircle(whiteRun.back(), w * 0.85f, white);
    c.FillCircle(blackRun.back(), w * 0.85f, black);
}

void Play(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.FillCircle({}, r, tint);
    c.StrokeCircle({}, r * 0.86f, r * 0.05f, palette::kInk.WithAlpha(0.25f * tint.a));
    const std::array<Vec2, 3> tri{{{-r * 0.26f, -r * 0.4f}, {r * 0.44f, 0.0f}, {-r * 0.26f, r * 0.4f}}};
    c.FillPolygon(tri, palette::kInk.WithAlpha(tint.a));
}

// A completed level: a ring with a check mark, in the tint.
void Done(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.FillCircle({}, r, tint);
    const std::array<Vec2, 3> check{{{-r * 0.45f, 0.0f}, {-r * 0.12f, r * 0.32f}, {r * 0.48f, -r * 0.34f}}};
    const Color one[] = {palette::kWhite.WithAlpha(tint.a)};
    c.Polyline(check, r * 0.2f, one, false);
}

// A level completed with a hint: the disc of the plain check, with a small bulb in it.
void DoneWithHint(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.FillCircle({}, r, tint);
    Pictures::Draw("icon_hint", c, {r * 1.25f, r * 1.25f}, palette::kSpot.WithAlpha(tint.a));
}

void Lock(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.FillArc({0.0f, -r * 0.15f}, r * 0.3f, r * 0.48f, -90.0f, 180.0f, tint);
    c.FillRect({-r * 0.48f, -r * 0.17f, r * 0.18f, r * 0.2f}, tint);
    c.FillRect({r * 0.3f, -r * 0.17f, r * 0.18f, r * 0.2f}, tint);
    c.FillRoundedRect({-r * 0.7f, 0.0f, r * 1.4f, r * 0.95f}, r * 0.16f, tint);
}

void Back(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.8f;
    const std::array<Vec2, 3> arrow{{{r * 0.35f, -r * 0.8f}, {-r * 0.45f, 0.0f}, {r * 0.35f, r * 0.8f}}};
    const Color one[] = {tint};
    c.Polyline(arrow, r * 0.3f, one, false);
}

void Gear(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    for (int i = 0; i < 8; ++i) {
        c.FillArc({}, r * 0.55f, r, static_cast<float>(i) * 45.0f - 10.0f, 20.0f, tint);
    }
    c.StrokeCircle({}, r * 0.6f, r * 0.28f, tint);
}

void Sound(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    const std::array<Vec2, 6> horn{{{-r * 0.9f, -r * 0.3f}, {-r * 0.45f, -r * 0.3f}, {r * 0.1f, -r * 0.8f},
                                    {r * 0.1f, r * 0.8f},   {-r * 0.45f, r * 0.3f},  {-r * 0.9f, r * 0.3f}}};
    c.FillPolygon(horn, tint);
    c.FillArc({r * 0.1f, 0.0f}, r * 0.38f, r * 0.52f, 45.0f, 90.0f, tint);
    c.FillArc({r * 0.1f, 0.0f}, r * 0.72f, r * 0.86f, 45.0f, 90.0f, tint);
}

// Vibration: a phone standing upright, shaking, with short strokes on either side.
void Vibration(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.StrokeRoundedRect({-r * 0.36f, -r * 0.8f, r * 0.72f, r * 1.6f}, r * 0.14f, r * 0.14f, tint);
    c.FillRect({-r * 0.12f, r * 0.52f, r * 0.24f, r * 0.1f}, tint);
    for (const float side : {-1.0f, 1.0f}) {
        const std::array<Vec2, 4> wave{{{side * r * 0.6f, -r * 0.45f}, {side * r * 0.78f, -r * 0.15f},
                                        {side * r * 0.6f, r * 0.15f}, {side * r * 0.78f, r * 0.45f}}};
        const Color one[] = {tint};
        c.Polyline(wave, r * 0.11f, one, false);
    }
}

void Music(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.FillCircle({-r * 0.45f, r * 0.55f}, r * 0.3f, tint);
    c.FillCircle({r * 0.55f, r * 0.35f}, r * 0.3f, tint);
    c.FillRect({-r * 0.22f, -r * 0.8f, r * 0.14f, r * 1.35f}, tint);
    c.FillRect({r * 0.78f, -r * 0.95f, r * 0.14f, r * 1.3f}, tint);
    const std::array<Vec2, 4> beam{{{-r * 0.22f, -r * 0.8f}, {r * 0.92f, -r * 0.98f}, {r * 0.92f, -r * 0.68f},
                                    {-r * 0.22f, -r * 0.5f}}};
    c.FillPolygon(beam, tint);
}

// Two players: a white and a black figure side by side.
void Players(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    for (const float x : {-r * 0.45f, r * 0.45f}) {
        c.FillCircle({x, -r * 0.45f}, r * 0.28f, tint);
        c.FillArc({x, r * 0.75f}, 0.0f, r * 0.52f, -90.0f, 180.0f, tint);
    }
}

void Info(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.StrokeCircle({}, r * 0.9f, r * 0.14f, tint);
    c.FillCircle({0.0f, -r * 0.42f}, r * 0.12f, tint);
    c.FillRoundedRect({-r * 0.09f, -r * 0.18f, r * 0.18f, r * 0.7f}, r * 0.08f, tint);
}

void Language(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.StrokeCircle({}, r * 0.9f, r * 0.12f, tint);
    c.FillRect({-r * 0.9f, -r * 0.06f, r * 1.8f, r * 0.12f}, tint);
    constexpr int kSteps = 24;
    std::array<Vec2, kSteps + 1> meridian;
    for (int i = 0; i <= kSteps; ++i) {
        const float a = (static_cast<float>(i) / static_cast<float>(kSteps) - 0.5f) * kPi;
        meridian[static_cast<size_t>(i)] = {std::sin(a) * 0.0f + std::cos(a) * r * 0.4f, std::sin(a) * r * 0.9f};
    }
    const Color one[] = {tint};
    c.Polyline(meridian, r * 0.12f, one, false);
    for (Vec2& p : meridian) p.x = -p.x;
    c.Polyline(meridian, r * 0.12f, one, false);
}

void Speed(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    for (const float x : {-r * 0.5f, r * 0.35f}) {
        const std::array<Vec2, 3> tri{{{x - r * 0.35f, -r * 0.6f}, {x + r * 0.45f, 0.0f}, {x - r * 0.35f, r * 0.6f}}};
        c.FillPolygon(tri, tint);
    }
}

// Reduce motion: a ball at rest after its run, the lines of its motion fading behind it.
void Motion(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.FillCircle({r * 0.5f, 0.0f}, r * 0.4f, tint);
    const float thick = r * 0.17f;
    const struct {
        float y, from, alpha;
    } streaks[] = {{-r * 0.45f, -r * 0.6f, 0.7f}, {0.0f, -r * 1.0f, 1.0f}, {r * 0.45f, -r * 0.6f, 0.7f}};
    for (const auto& s : streaks) {
        c.FillRoundedRect({s.from, s.y - thick * 0.5f, -r * 0.15f - s.from, thick}, thick * 0.5f, tint.WithAlpha(tint.a * s.alpha));
    }
}

// Larger text: a small letter and a large one.
void TextSize(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.Text("A", {-r * 0.5f, r * 0.2f}, size.y * 0.5f, {AlignX::Center, AlignY::Middle}, tint, FontWeight::Bold);
    c.Text("A", {r * 0.35f, 0.0f}, size.y * 0.9f, {AlignX::Center, AlignY::Middle}, tint, FontWeight::Bold);
}

// The marker of the level to play next: an amber dot with a soft halo.
void NextMark(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.FillCircle({}, r, tint.WithAlpha(0.3f * tint.a));
    c.FillCircle({}, r * 0.55f, tint);
}

void Forward(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.8f;
    const std::array<Vec2, 3> arrow{{{-r * 0.35f, -r * 0.8f}, {r * 0.45f, 0.0f}, {-r * 0.35f, r * 0.8f}}};
    const Color one[] = {tint};
    c.Polyline(arrow, r * 0.3f, one, false);
}

// A pack's tab: a pill in the tint's grey with its name on it, dark on a light tab and
// light on a dark one, so the lit tab and the others both read.
void PackTab(Canvas& c, Vec2 size, Color tint, const char* name) {
    const Rect r{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    c.FillRoundedRect(r, size.y * 0.5f, tint);
    const bool light = tint.r > 0.65f;
    const Color ink = light ? palette::kInk.WithAlpha(tint.a) : palette::kWhite.WithAlpha(0.9f * tint.a);
    c.Text(name, {}, size.y * 0.46f, {AlignX::Center, AlignY::Middle}, ink, FontWeight::Bold);
}

// The "more" page's tab: three dots.
void MoreTab(Canvas& c, Vec2 size, Color tint) {
    const Rect r{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    c.FillRoundedRect(r, size.y * 0.5f, tint);
    const bool light = tint.r > 0.65f;
    const Color ink = light ? palette::kInk.WithAlpha(tint.a) : palette::kWhite.WithAlpha(0.9f * tint.a);
    const float d = size.y * 0.09f;
    for (const float x : {-3.2f * d, 0.0f, 3.2f * d}) c.FillCircle({x, 0.0f}, d, ink);
}

void Mail(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    const Rect body{-r, -r * 0.66f, r * 2.0f, r * 1.32f};
    c.StrokeRoundedRect(body, r * 0.14f, r * 0.14f, tint);
    const std::array<Vec2, 3> flap{{{-r * 0.78f, -r * 0.46f}, {0.0f, r * 0.12f}, {r * 0.78f, -r * 0.46f}}};
    const Color one[] = {tint};
    c.Polyline(flap, r * 0.14f, one, false);
}

// Follow us: a figure with a plus beside it.
void Follow(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.FillCircle({-r * 0.25f, -r * 0.42f}, r * 0.3f, tint);
    c.FillArc({-r * 0.25f, r * 0.75f}, 0.0f, r * 0.6f, -90.0f, 180.0f, tint);
    c.FillRect({r * 0.5f, -r * 0.5f, r * 0.14f, r * 0.6f}, tint);
    c.FillRect({r * 0.27f, -r * 0.27f, r * 0.6f, r * 0.14f}, tint);
}

// Our news: a speech bubble with lines of text.
void News(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size) * 0.85f;
    c.StrokeRoundedRect({-r, -r * 0.8f, r * 2.0f, r * 1.3f}, r * 0.3f, r * 0.13f, tint);
    const std::array<Vec2, 3> tail{{{-r * 0.5f, r * 0.45f}, {-r * 0.7f, r * 0.95f}, {-r * 0.1f, r * 0.5f}}};
    c.FillPolygon(tail, tint);
    c.FillRect({-r * 0.55f, -r * 0.38f, r * 1.1f, r * 0.12f}, tint);
    c.FillRect({-r * 0.55f, -r * 0.08f, r * 0.7f, r * 0.12f}, tint);
}

// One of our other games: an app tile with a loop on it, in the tint.
void GameTile(Canvas& c, Vec2 size, Color tint) {
    const float r = Half(size);
    c.FillRoundedRect({-r, -r, r * 2.0f, r * 2.0f}, r * 0.45f, tint);
    const Color white = palette::kWhite.WithAlpha(tint.a);
    c.StrokeCircle({}, r * 0.48f, r * 0.16f, white);
    c.FillCircle({r * 0.48f, 0.0f}, r * 0.2f, palette::kSpot.WithAlpha(tint.a));
}

// A page dot of the level menu's page selection.
void PageDot(Canvas& c, Vec2 size, Color tint) { c.FillCircle({}, Half(size), tint); }

}  // namespace

void RegisterMenuPictures() {
    Pictures::Register("logo", Logo);
    Pictures::Register("play", Play);
    Pictures::Register("done", Done);
    Pictures::Register("done_hint", DoneWithHint);
    Pictures::Register("lock", Lock);
    Pictures::Register("next_mark", NextMark);
    Pictures::Register("icon_back", Back);
    Pictures::Register("icon_gear", Gear);
    Pictures::Register("icon_sound", Sound);
    Pictures::Register("icon_music", Music);
    Pictures::Register("icon_vibration", Vibration);
    Pictures::Register("icon_players", Players);
    Pictures::Register("icon_info", Info);
    Pictures::Register("icon_language", Language);
    Pictures::Register("icon_speed", Speed);
    Pictures::Register("icon_text", TextSize);
    Pictures::Register("icon_motion", Motion);
    Pictures::Register("icon_forward", Forward);
    Pictures::Register("icon_mail", Mail);
    Pictures::Register("icon_follow", Follow);
    Pictures::Register("icon_news", News);
    Pictures::Register("game_tile", GameTile);
    Pictures::Register("page_dot", PageDot);
    Pictures::Register("pack_tab_1", [](Canvas& c, Vec2 size, Color tint) { PackTab(c, size, tint, "1"); });
    Pictures::Register("pack_tab_2", [](Canvas& c, Vec2 size, Color tint) { PackTab(c, size, tint, "2"); });
    Pictures::Register("pack_tab_3", [](Canvas& c, Vec2 size, Color tint) { PackTab(c, size, tint, "3"); });
    Pictures::Register("pack_tab_more", MoreTab);
}

}  // namespace lt
