#include "levels/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "levels/level_view.h"
#include "levels/round_play.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/recording_canvas.h"
#include "platform/render.h"
#include "platform/text.h"
#include "platform/widgets.h"

namespace lt {

std::string CheckProblem::Line() const {
    std::string line = file;
    if (!field.empty()) line += ": " + field;
    // Names in it come from the file: the line reaches a terminal as one line.
    return EscapeControls(line + ": " + message);
}

float MinimumSpotGap() { return 2.0f * kHeadSize; }

namespace {

std::string Index(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

std::string Fixed(double v, int decimals = 2) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string ViewName(int turn, bool mirrored) {
    return "turned " + std::to_string(turn * 45) + "°" + (mirrored ? " and mirrored" : "");
}

// How many pixels of the logical screen a world unit takes at this camera size.
float PixelsPerUnit(float size) { return kLogicalScreen.y * 0.5f / size; }

// --- the play area at every view ----------------------------------------------------------

void CheckPlayArea(const LevelData& level, std::vector<CheckProblem>& out) {
    const float scale = PixelsPerUnit(level.cameraSize);
    const Vec2 centre = kLogicalScreen * 0.5f;
    std::map<std::string, bool> reported;
    for (const ShapeItem& item : ShapeItems(level)) {
        if (reported[item.field]) continue;
        for (int turn = 0; turn < 8 && !reported[item.field]; ++turn) {
            for (const bool mirrored : {false, true}) {
                const Vec2 p = WorldToScreen(item.position, static_cast<float>(turn) * 45.0f, mirrored, level.cameraSize);
                const float r = item.radius * scale;
                const float overX = std::fabs(p.x - centre.x) + r - kPlayHalfWidth;
                const float overY = std::fabs(p.y - centre.y) + r - kPlayHalfHeight;
                if (overX <= 0.5f && overY <= 0.5f) continue;
                out.push_back({level.file, item.field,
                               "leaves the play area by " + Fixed(std::max(overX, overY), 0) + " px when the view is " +
                                   ViewName(turn, mirrored)});
                reported[item.field] = true;
                break;
            }
        }
    }
}

// --- spots apart from one another ---------------------------------------------------------

bool UnderTapArea(const LevelSpot& over, Vec2 point) {
    return std::fabs(point.x - over.position.x) <= over.size.x * 0.5f &&
           std::fabs(point.y - over.position.y) <= over.size.y * 0.5f;
}

// A tap looks at the first floor before the second: a spot whose centre lies under another's
// tap area cannot be tapped where it is drawn.
bool Hides(const LevelSpot& over, const LevelSpot& under) {
    return (over.layer == "Floor" || over.layer == under.layer) && UnderTapArea(over, under.position.Xy());
}

void CheckSpotGaps(const LevelData& level, std::vector<CheckProblem>& out) {
    const float gap = MinimumSpotGap();
    for (size_t j = 0; j < level.spots.size(); ++j) {
        const LevelSpot& b = level.spots[j];
        for (size_t i = 0; i < j; ++i) {
            const LevelSpot& a = level.spots[i];
            const float d = Length(a.position.Xy() - b.position.Xy());
            if (a.layer == b.layer && d < gap) {
                out.push_back({level.file, Index("spots", j) + ".pos",
                               "lies " + Fixed(d) + " units from " + Index("spots", i) + " (" + EchoQuoted(a.name) +
                                   ") on the same floor; spots of one floor keep " + Fixed(gap) + " apart"});
                break;
            }
            if (Hides(a, b)) {
                out.push_back({level.file, Index("spots", j) + ".pos",
                               "lies under the tap area of " + Index("spots", i) + " (" + EchoQuoted(a.name) + "), which a tap finds first"});
            } else if (Hides(b, a)) {
                out.push_back({level.file, Index("spots", i) + ".pos",
                               "lies under the tap area of " + Index("spots", j) + " (" + EchoQuoted(b.name) + "), which a tap finds first"});
            }
        }
    }
}

// --- marks drawn over one another --------------------------------------------------------

// What the level screen draws where something of the level lies: the picture of a spot, a
// star or a junction, or the star shown between two star positions of a single-placement
// round, each within a circle round its centre.
struct Mark {
    std::string ref;    // e.g. "spots[3]"
    std::string field;  // where the file places it, e.g. "spots[3].pos"
    std::string what;   // e.g. "the spot \"C6\""
    Vec2 position;
    float radius = 0.0f;
    int spot = -1;      // its index among the spots, for a spot
};

std::vector<Mark> Marks(const LevelData& level) {
    std::vector<Mark> marks;
    for (size_t i = 0; i < level.spots.size(); ++i) {
        const LevelSpot& s = level.spots[i];
        // The dot placed on a spot (kDotSize) is drawn within the spot's picture.
        marks.push_back({Index("spots", i), Index("spots", i) + ".pos", "the spot " + EchoQuoted(s.name), s.position.Xy(),
                         std::max(kSpotDrawSize, kDotSize) * 0.5f, static_cast<int>(i)});
    }
    for (size_t i = 0; i < level.stars.size(); ++i) {
        const LevelStar& s = level.stars[i];
        marks.push_back({Index("stars", i), Index("stars", i) + ".pos", "the star " + EchoQuoted(s.name), s.position.Xy(),
                         s.radius * kStarDrawScale * 0.5f});
    }
    for (size_t i = 0; i < level.junctions.size(); ++i) {
        const LevelJunction& j = level.junctions[i];
        marks.push_back({Index("junctions", i), Index("junctions", i) + ".pos", "the junction " + EchoQuoted(j.name),
                         j.position.Xy(), kJunctionDrawSize * 0.5f});
    }
    for (size_t i = 1; i < level.starPositions.size(); ++i) {
        const Vec3 mid = Lerp(level.starPositions[i - 1], level.starPositions[i], 0.5f);
        const std::string ref = Index("starPositions", i);
        marks.push_back({ref, ref, "the star shown between " + Index("starPositions", i - 1) + " and " + ref, mid.Xy(),
                         kStarMarkerSize * 0.5f});
    }
    return marks;
}

// Spots too close for a tap to tell apart, which CheckSpotGaps reports already.
bool SpotsRefused(const LevelSpot& a, const LevelSpot& b) {
    return (a.layer == b.layer && Length(a.position.Xy() - b.position.Xy()) < MinimumSpotGap()) || Hides(a, b) || Hides(b, a);
}

// A mark drawn over another hides what the player needs to see: a junction on a spot looks
// like a kind of spot, and a spot under a star cannot be seen to be free.
void CheckMarksApart(const LevelData& level, std::vector<CheckProblem>& out) {
    const std::vector<Mark> marks = Marks(level);
    for (size_t j = 0; j < marks.size(); ++j) {
        const Mark& b = marks[j];
        for (size_t i = 0; i < j; ++i) {
            const Mark& a = marks[i];
            if (a.spot >= 0 && b.spot >= 0 &&
                SpotsRefused(level.spots[static_cast<size_t>(a.spot)], level.spots[static_cast<size_t>(b.spot)])) {
                continue;
            }
            const float d = Length(a.position - b.position);
            const float need = a.radius + b.radius;
            if (d >= need) continue;
            out.push_back({level.file, b.field,
                           b.what + " is drawn over " + a.what + " (" + a.ref + "): their centres lie " + Fixed(d) +
                               " units apart and their marks need " + Fixed(need) + "; move one clear of the other"});
        }
    }
}

// --- the interface over the shape ---------------------------------------------------------

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool Empty() const { return x1 < x0; }
    void Add(Vec2 p, float r = 0.0f) {
        x0 = std::min(x0, p.x - r);
        y0 = std::min(y0, p.y - r);
        x1 = std::max(x1, p.x + r);
        y1 = std::max(y1, p.y + r);
    }
};

// Where a recorded drawing lands on the screen.
Box Bounds(RecordingCanvas& canvas, const DrawCall& c) {
    Box box;
    const float scale = c.transform.UniformScale();
    switch (c.kind) {
        case DrawKind::FillCircle:
        case DrawKind::FillArc: box.Add(c.ScreenPoint(0), c.radius * scale); break;
        case DrawKind::StrokeCircle: box.Add(c.ScreenPoint(0), (c.radius + c.thickness * 0.5f) * scale); break;
        case DrawKind::Polyline:
        case DrawKind::FillPolygon:
        case DrawKind::FillShaded:
            for (size_t i = 0; i < c.points.size(); ++i) box.Add(c.ScreenPoint(i), c.thickness * 0.5f * scale);
            break;
        case DrawKind::FillRect:
        case DrawKind::FillRoundedRect:
        case DrawKind::StrokeRoundedRect: {
            const float t = c.kind == DrawKind::StrokeRoundedRect ? c.thickness * 0.5f : 0.0f;
            for (const Vec2 corner : {Vec2{c.rect.x - t, c.rect.y - t}, Vec2{c.rect.x + c.rect.w + t, c.rect.y - t},
                                      Vec2{c.rect.x - t, c.rect.y + c.rect.h + t},
                                      Vec2{c.rect.x + c.rect.w + t, c.rect.y + c.rect.h + t}}) {
                box.Add(c.transform.Apply(corner));
            }
            break;
        }
        case DrawKind::Text: {
            const Vec2 size = canvas.MeasureText(c.text, c.pixelSize, c.weight);
            const float dx = c.align.x == AlignX::Left ? 0.0f : c.align.x == AlignX::Center ? -0.5f : -1.0f;
            const float dy = c.align.y == AlignY::Top ? 0.0f : c.align.y == AlignY::Middle ? -0.5f : -1.0f;
            const Vec2 a = c.points.empty() ? Vec2{} : c.points[0];
            const Vec2 from{a.x + dx * size.x, a.y + dy * size.y};
            box.Add(c.transform.Apply(from));
            box.Add(c.transform.Apply(from + size));
            break;
        }
        case DrawKind::Clear: break;
    }
    if (c.clip && !box.Empty()) {
        box.x0 = std::max(box.x0, c.clip->x);
        box.y0 = std::max(box.y0, c.clip->y);
        box.x1 = std::min(box.x1, c.clip->x + c.clip->w);
        box.y1 = std::min(box.y1, c.clip->y + c.clip->h);
    }
    return box;
}

struct Shown {
    std::string name;
    Box box;
};

// The visible interface of the frame, one box per drawing object: the screen drawables of
// the level scene that are not backdrops, under their panels' group alpha.
void CollectInterface(const Engine& engine, std::map<std::string, Box>& seen) {
    RecordingCanvas canvas(engine.ScreenSize());
    DrawContext context;
    context.camera = engine.MainCamera();
    context.screenSize = engine.ScreenSize();
    if (context.camera != nullptr) context.worldToScreen = CameraAffine(*context.camera, context.screenSize);
    const float screenArea = context.screenSize.x * context.screenSize.y;

    const std::function<void(const Transform&)> walk = [&](const Transform& t) {
        const GameObject& o = t.Object();
        if (!o.ActiveInHierarchy()) return;
        const Panel* panel = o.GetComponent<Panel>();
        const bool grouped = panel != nullptr && panel->Enabled();
        if (grouped) {
            if (panel->alpha <= 0.0f) return;
            canvas.PushAlpha(panel->alpha);
        }
        for (const auto& c : o.Components()) {
            const auto* d = dynamic_cast<const Drawable*>(c.get());
            if (d == nullptr || d->space != DrawSpace::Screen || !d->IsLive() || d->sortingLayer < 0) continue;
            const size_t before = canvas.Calls().size();
            d->Draw(canvas, context);
            Box box;
            for (size_t i = before; i < canvas.Calls().size(); ++i) {
                const DrawCall& call = canvas.Calls()[i];
                if (call.EffectiveColor().a < 0.1f) continue;
                const Box b = Bounds(canvas, call);
                if (b.Empty()) continue;
                box.Add({b.x0, b.y0});
                box.Add({b.x1, b.y1});
            }
            if (box.Empty()) continue;
            // A cover over the whole screen is meant to hide the board.
            if ((box.x1 - box.x0) * (box.y1 - box.y0) >= 0.9f * screenArea) continue;
            Box& all = seen[o.Name()];
            all.Add({box.x0, box.y0});
            all.Add({box.x1, box.y1});
        }
        for (const Transform* child : t.Children()) walk(*child);
        if (grouped) canvas.PopAlpha();
    };
    const Scene* scene = engine.ActiveScene();
    if (scene == nullptr) return;
    for (const GameObject* root : scene->RootObjects()) walk(root->GetTransform());
}

bool Overlaps(const Box& box, Vec2 p, float r) {
    const float cx = std::clamp(p.x, box.x0, box.x1);
    const float cy = std::clamp(p.y, box.y0, box.y1);
    return (cx - p.x) * (cx - p.x) + (cy - p.y) * (cy - p.y) < r * r;
}

}  // namespace

InterfaceSeen InterfaceDuringRound(const LevelData& level, int lang) {
    const WhiteChooser first = [](const WhiteTurn& turn) { return turn.open.front(); };
    std::map<std::string, Box> seen;
    int frame = 0;
    // Entered from the menu, so the title shows; completed before, so the first level's
    // tutorial, which is meant to cover the board, does not.
    const std::vector<std::pair<std::string, int>> settings = {{"LangState", lang}, {"From", 1}, {level.key, 3}};
    const RoundOutcome r = PlayWatched(level, 1, first, settings, [&](const Engine& engine) {
        // Every other frame is enough: nothing of the interface moves faster.
        if (frame++ % 2 == 0) CollectInterface(engine, seen);
    });
    InterfaceSeen out;
    if (r.result == Outcome::None) out.error = r.error;
    for (const auto& [name, box] : seen) out.boxes.push_back({name, box.x0, box.y0, box.x1, box.y1});
    return out;
}

namespace {

}  // namespace

InterfaceCheck::InterfaceCheck(const LevelData& level) : level_(level) {}

bool InterfaceCheck::Next(std::vector<CheckProblem>& out) {
    if (next_ >= 2) return true;
    const int lang = next_++ == 0 ? 2 : 1;
    const LevelData& level = level_;
    const float scale = PixelsPerUnit(level.cameraSize);
    const std::vector<ShapeItem> items = ShapeItems(level);
    std::map<std::string, bool>& reported = reported_;
    const InterfaceSeen seen = InterfaceDuringRound(level, lang);
    if (!seen.error.empty()) {
        out.push_back({level.file, "", "a round with the first free spots gives no result: " + seen.error});
        next_ = 2;
        return true;
    }
    for (const InterfaceBox& box : seen.boxes) {
        if (box.left < -0.5f || box.right > kLogicalScreen.x + 0.5f) {
            // The level's own words are the one thing of the interface a level decides.
            const bool title = box.name == "IntroText";
            const std::string field = title ? (lang == 1 ? "titleTr" : "title") : "";
            if (!reported[field + box.name]) {
                const std::string width = Fixed(box.right - box.left, 0) + " px wide on a screen of " + Fixed(kLogicalScreen.x, 0);
                out.push_back({level.file, field,
                               title ? "is too long to show: it runs " + width + "; shorten it"
                                     : "the interface's \"" + box.name + "\" runs off the screen (" + width + ")"});
                reported[field + box.name] = true;
            }
        }
    }
    for (const ShapeItem& item : items) {
        if (reported[item.field]) continue;
        for (int turn = 0; turn < 8 && !reported[item.field]; ++turn) {
            for (const bool mirrored : {false, true}) {
                const Vec2 p = WorldToScreen(item.position, static_cast<float>(turn) * 45.0f, mirrored, level.cameraSize);
                for (const InterfaceBox& box : seen.boxes) {
                    if (!Overlaps({box.left, box.top, box.right, box.bottom}, p, item.radius * scale)) continue;
                    out.push_back({level.file, item.field,
                                   "lies under the interface (\"" + box.name + "\") when the view is " + ViewName(turn, mirrored)});
                    reported[item.field] = true;
                    break;
                }
                if (reported[item.field]) break;
            }
        }
    }
    return next_ >= 2;
}

namespace {

void CheckInterface(const LevelData& level, std::vector<CheckProblem>& out) {
    InterfaceCheck check(level);
    while (!check.Next(out)) {
    }
}

// --- junctions whose lines run for ever ------------------------------------------------------

bool Holds(const std::vector<std::string>& wayt, const std::string& tag) {
    return wayt.size() >= 3 && (wayt[1] == tag || wayt[2] == tag);
}

// A two-way junction claimed by a line of the second floor starts its two waiting heads with
// the stop tags the level gives them: with a white line as the level tags them, with a black
// one tagged "Enemy" and "EnemyR". Each must stop at the other, or both run for ever and the
// round never ends. Lines of the second floor reach a junction once the level has a spot up
// there, or another two-way junction (which releases them; a junction's own lines start on it
// once it is claimed).
void CheckJunctionPairs(const LevelData& level, std::vector<CheckProblem>& out) {
    const bool upstairs = std::any_of(level.spots.begin(), level.spots.end(), [](const LevelSpot& s) { return s.layer == "Floor2"; });
    const auto twoWay = std::count_if(level.junctions.begin(), level.junctions.end(), [](const LevelJunction& j) { return j.kind == "clone4"; });
    if (!upstairs && twoWay < 2) return;
    for (size_t i = 0; i < level.junctions.size(); ++i) {
        const LevelJunction& j = level.junctions[i];
        if (j.kind != "clone4" || j.heads.size() != 2) continue;
        const LevelJunctionHead& a = j.heads[0];
        const LevelJunctionHead& b = j.heads[1];
        const std::string field = Index("junctions", i) + ".heads";
        if (!Holds(a.wayt, b.tag) || !Holds(b.wayt, a.tag)) {
            out.push_back({level.file, field, "when a second-floor white line claims it, its lines (\"" + a.tag + "\" and \"" + b.tag +
                                                  "\") cannot stop each other: each needs the other's tag among its stop tags"});
        } else if (!Holds(a.wayt, "EnemyR") || !Holds(b.wayt, "Enemy")) {
            out.push_back({level.file, field, "when a second-floor black line claims it, its lines (\"Enemy\" and \"EnemyR\") cannot "
                                              "stop each other: heads[0].wayt needs \"EnemyR\" and heads[1].wayt \"Enemy\""});
        }
    }
}

void CheckTitles(const LevelData& level, std::vector<CheckProblem>& out) {
    if (level.title.empty()) out.push_back({level.file, "title", "is missing: every level has a title in English"});
    if (level.titleTr.empty()) out.push_back({level.file, "titleTr", "is missing: every level has a title in Turkish"});
}

}  // namespace

std::vector<CheckProblem> CheckBoard(const LevelData& level, bool titles) {
    std::vector<CheckProblem> out;
    if (titles) CheckTitles(level, out);
    CheckPlayArea(level, out);
    CheckSpotGaps(level, out);
    CheckMarksApart(level, out);
    CheckJunctionPairs(level, out);
    return out;
}

std::vector<CheckProblem> CheckInterface(const LevelData& level) {
    std::vector<CheckProblem> out;
    CheckInterface(level, out);
    return out;
}

std::vector<CheckProblem> CheckLevel(const LevelData& level) {
    std::vector<CheckProblem> out = CheckBoard(level);
    CheckInterface(level, out);
    return out;
}

std::vector<CheckProblem> CheckLevelFile(const std::string& file) {
    const LevelLoad load = LoadLevelFile(file);
    if (load.error) return {{load.error->file, load.error->field, load.error->message}};
    return CheckLevel(*load.level);
}

}  // namespace lt
