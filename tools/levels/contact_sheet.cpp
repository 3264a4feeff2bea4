/*
 * Draws level sets as white cards in a grid eight columns wide, one group of levels below another.
 * ContactSheetSize and DrawContactSheet walk the groups with the same steps, so the canvas should
 * have the size the first returns, and a change to the layout belongs in both. For each card
 * DrawLevel maps world positions to pixels with one scale, then paints paths, junctions, stars,
 * spots, order badges and captions, later layers covering earlier ones. Nothing is kept between
 * calls.
 */
#include "tools/levels/contact_sheet.h"

#include <algorithm>
#include <map>

#include "levels/level_view.h"
#include "platform/draw.h"
#include "platform/picture_registry.h"
#include "presentation/palette.h"

namespace lt {

namespace {

constexpr int kColumns = 8;
constexpr float kCellWidth = 236.0f;
constexpr float kCellHeight = 300.0f;
constexpr float kGap = 12.0f;
constexpr float kMargin = 24.0f;
constexpr float kHeading = 54.0f;
constexpr float kShapeHeight = 236.0f;  // the play area drawn this high, its width in proportion

const Color kSheetBack = Color::FromBytes(232, 234, 236);
const Color kCaption = palette::kInk;
const Color kCaptionQuiet = Color::FromBytes(92, 100, 112);

// The paths in order: the first loop of pathft brightest, others in soft tints.
Color PathColor(size_t index) {
    static const Color kTints[] = {Color::FromBytes(255, 255, 255, 210), Color::FromBytes(170, 220, 255, 200),
                                   Color::FromBytes(255, 190, 160, 200), Color::FromBytes(200, 255, 190, 200),
                                   Color::FromBytes(230, 190, 255, 200)};
    // The tints repeat after five paths: index 5 gets the first one again.
    return kTints[index % (sizeof kTints / sizeof kTints[0])];
}

// Rounds up, so a part-filled row counts as a full one: 0 levels give 0 rows, 8 give 1, 9 give 2.
int Rows(size_t count) { return static_cast<int>((count + kColumns - 1) / kColumns); }

// With 3 turns, blRand 2 and 7 candidates this gives "3 dots, draws from 2 of 7".
std::string KindLine(const LevelData& level) {
    std::string line;
    if (level.kind == LevelKind::SinglePlacement) {
        line = "single placement";
    } else {
        line = std::to_string(level.turns) + (level.turns == 1 ? " dot" : " dots") + ", draws from " +
               std::to_string(level.blRand) + " of " + std::to_string(level.candidates.size());
    }
    if (level.Ads == 1) line += ", ad";
    return line;
}

void DrawLevel(Canvas& canvas, const LevelData& level, Vec2 at) {
    const Rect cell{at.x, at.y, kCellWidth, kCellHeight};
    canvas.FillRoundedRect(cell, 14.0f, Color::FromBytes(255, 255, 255));

    // The play area as the level screen frames it, scaled down.
    const float k = kShapeHeight / (2.0f * kPlayHalfHeight);
    const Vec2 areaSize{2.0f * kPlayHalfWidth * k, kShapeHeight};
    const Rect area{at.x + (kCellWidth - areaSize.x) * 0.5f, at.y + 8.0f, areaSize.x, areaSize.y};
    canvas.FillRoundedRect(area, 10.0f, palette::kBoard);
    const Vec2 centre = area.Center();
    // Half the logical screen's height spans cameraSize world units, and k shrinks that to the
    // card. A level with twice the cameraSize is drawn at half the scale.
    const float scale = kLogicalScreen.y * 0.5f / level.cameraSize * k;  // pixels per world unit
    // World y grows upwards and canvas y downwards, hence the minus.
    const auto screen = [&](Vec3 p) { return Vec2{centre.x + p.x * scale, centre.y - p.y * scale}; };

    std::map<std::string, size_t> pathIndex;
    for (size_t i = 0; i < level.paths.size(); ++i) pathIndex[level.paths[i].name] = i;
    for (size_t i = 0; i < level.paths.size(); ++i) {
        std::vector<Vec2> line;
        for (const Vec3& p : level.paths[i].points) line.push_back(screen(p));
        const Color c = PathColor(i);
        canvas.Polyline(line, std::max(1.5f, kTrailWidth * scale), std::span<const Color>(&c, 1), true);
    }
    const auto picture = [&](const char* name, Vec3 p, float size, Color tint) {
        // Moves the origin to the item, so the picture needs only a size; the pop keeps the shift
        // from reaching the next item.
        canvas.PushTransform(Affine2::Translation(screen(p)));
        Pictures::Draw(name, canvas, {size * scale, size * scale}, tint);
        canvas.PopTransform();
    };
    for (const LevelJunction& j : level.junctions) picture("junction", j.position, kJunctionDrawSize, palette::kWhite.WithAlpha(0.9f));
    for (const LevelStar& s : level.stars) picture("star", s.position, s.radius * kStarDrawScale, palette::kStar);
    for (const LevelSpot& s : level.spots) {
        // NonPlable is tested first, so a blocked spot on Floor2 shows as blocked. Spots with
        // other tags share the Respawn tint and differ by picture alone.
        const char* name = s.tag == "NonPlable" ? "spot_blocked" : s.layer == "Floor2" ? "spot_upper" : s.tag == "Respawn" ? "spot" : "spot_other";
        const Color tint = s.tag == "NonPlable" ? palette::kBlocked : s.layer == "Floor2" ? palette::kSpotUpper : palette::kSpot;
        picture(name, s.position, kSpotDrawSize, tint);
    }
    // The computer's list: its order, the draw's reach in bold.
    const std::vector<std::string>& list = level.kind == LevelKind::TurnBased ? level.candidates : level.enemySpots;
    for (size_t i = 0; i < list.size(); ++i) {
        for (const LevelSpot& s : level.spots) {
            // There is no break after a match: spots sharing a listed name each get the number,
            // and a name no spot has draws nothing.
            if (s.name != list[i]) continue;
            const Vec2 p = screen(s.position) + Vec2{kSpotDrawSize * scale * 0.55f, -kSpotDrawSize * scale * 0.55f};
            // With blRand 3, badges 1 to 3 are solid and bold and the rest faded. A
            // single-placement level has all its badges solid.
            const bool drawn = level.kind == LevelKind::SinglePlacement || static_cast<int>(i) < level.blRand;
            canvas.FillCircle(p, 8.5f, drawn ? palette::kBlack : palette::kBlack.WithAlpha(0.45f));
            canvas.Text(std::to_string(i + 1), p, 11.0f, {AlignX::Center, AlignY::Middle}, palette::kWhite,
                        drawn ? FontWeight::Bold : FontWeight::Regular);
        }
    }

    const float textTop = area.y + area.h + 8.0f;
    const std::string title = level.title.empty() ? level.key : level.title;
    canvas.Text(level.key + "  " + title, {at.x + kCellWidth * 0.5f, textTop}, 15.0f, {AlignX::Center, AlignY::Top},
                kCaption, FontWeight::Bold);
    if (!level.titleTr.empty()) {
        canvas.Text(level.titleTr, {at.x + kCellWidth * 0.5f, textTop + 19.0f}, 13.0f, {AlignX::Center, AlignY::Top},
                    kCaptionQuiet);
    }
    // The offset is fixed whether or not titleTr was drawn, so kind lines align along a row.
    canvas.Text(KindLine(level), {at.x + kCellWidth * 0.5f, textTop + 36.0f}, 12.0f, {AlignX::Center, AlignY::Top},
                kCaptionQuiet);
}

}  // namespace

// Each row adds a gap below itself, so the last one is taken off the bottom margin. One headed
// group of 9 levels is 24 + 54 + 2 * 312 + 24 - 12 = 714 high. The width is 2020 however few
// levels there are, and with no groups the height is held at two margins.
Vec2 ContactSheetSize(const std::vector<SheetGroup>& groups) {
    float height = kMargin;
    for (const SheetGroup& g : groups) {
        if (!g.heading.empty()) height += kHeading;
        height += static_cast<float>(Rows(g.levels.size())) * (kCellHeight + kGap);
    }
    height += kMargin - kGap;
    const float width = 2.0f * kMargin + kColumns * kCellWidth + (kColumns - 1) * kGap;
    return {width, std::max(height, 2.0f * kMargin)};
}

void DrawContactSheet(Canvas& canvas, const std::vector<SheetGroup>& groups) {
    canvas.Clear(kSheetBack);
    float y = kMargin;
    for (const SheetGroup& g : groups) {
        if (!g.heading.empty()) {
            canvas.Text(g.heading, {kMargin, y + 6.0f}, 30.0f, {AlignX::Left, AlignY::Top}, kCaption, FontWeight::Bold);
            y += kHeading;
        }
        for (size_t i = 0; i < g.levels.size(); ++i) {
            const float x = kMargin + static_cast<float>(i % kColumns) * (kCellWidth + kGap);
            const float row = static_cast<float>(i / kColumns);
            // The level pointers are followed unchecked, so none may be null.
            DrawLevel(canvas, *g.levels[i], {x, y + row * (kCellHeight + kGap)});
        }
        y += static_cast<float>(Rows(g.levels.size())) * (kCellHeight + kGap);
    }
}

}  // namespace lt
