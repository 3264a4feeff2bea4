/*
 * Turns a level that is being made (a draft) into a level file's text and lets the loader judge
 * it, and keeps the draft through edits that can be undone. A draft starts from a template, an
 * existing level or its own JSON text. Each edit then runs through one private step, which tries
 * the change on a copy and keeps it only when it is accepted and differs. Nothing refers to a loop
 * or spot by a lasting id: names such as Loop1 and S1 are made from list positions, so the order
 * of the lists carries meaning and removals must mend the indices. Coordinates are rounded to
 * thousandths as they enter, which keeps comparisons between points steady. Whether a draft is a
 * playable level is decided by loading its text, not by the edits.
 */
#include "levels/level_draft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"
#include "platform/text.h"

namespace lt {

using nlohmann::json;

namespace {

constexpr float kRoundTo = 1000.0f;  // coordinates are kept in thousandths, as the files write them
// A spot, flower or star lies on a loop (and goes along when the loop moves) this near its curve.
constexpr float kOnLoop = kSpotPathTolerance + 0.05f;

// Halves round away from zero: 1.23456 becomes 1234.56, then 1235, then 1.235. Points closer than
// a thousandth can fall together here, so callers look for repeated neighbours after rounding, not
// before.
float Rounded(float v) { return std::round(v * kRoundTo) / kRoundTo; }
Vec2 Rounded(Vec2 p) { return {Rounded(p.x), Rounded(p.y)}; }

// The reach is a square about the origin: each axis is checked on its own, and infinities and NaN
// are refused. Callers that round a point do so first and test the rounded value, since that is
// the one stored.
bool Within(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kDraftReach && std::fabs(p.y) <= kDraftReach;
}

float Dist(Vec2 a, Vec2 b) { return Length(a - b); }

// Projects p onto the line through a and b and clamps to the segment. With a (0, 0), b (2, 0) and
// p (3, 1), t is 6 / 4 = 1.5, clamped to 1, so the answer is b. A segment of no length answers a
// instead of dividing by zero.
Vec2 NearestOnSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// Runs clockwise from the top, as x takes the sine and y the cosine: with n = 16, rx = 2.45 and ry
// = 1.7, point 0 is (0, 1.7) and point 4 is (2.45, 0). The first point is not repeated at the end,
// since loops close by themselves.
std::vector<Vec2> Ring(int n, float rx, float ry) {
    std::vector<Vec2> points;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        points.push_back(Rounded(Vec2{rx * std::sin(a), ry * std::cos(a)}));
    }
    return points;
}

// These words are stored in a draft's text and compared again when it is read, so changing one
// makes texts already written lose that role without an error.
const char* RoleWord(DraftLoopRole r) {
    switch (r) {
        case DraftLoopRole::Main: return "main";
        case DraftLoopRole::ThirdPath: return "third";
        case DraftLoopRole::SecondPath: return "second";
        case DraftLoopRole::Flower: return "flower";
    }
    return "flower";
}
// The stored word of a spot's kind, matched again on reading. A word that matches none reads as a
// plain spot.
const char* KindWord(DraftSpotKind k) {
    switch (k) {
        case DraftSpotKind::Plain: return "plain";
        case DraftSpotKind::SecondPath: return "second";
        case DraftSpotKind::Upper: return "upper";
        case DraftSpotKind::ThirdPath: return "third";
        case DraftSpotKind::Crossed: return "crossed";
    }
    return "plain";
}

// Counted from 1, while the lists count from 0. Paths, the role list and the flowers all refer to
// a loop by this name, so they must build it the same way.
std::string LoopName(int i) { return "Loop" + std::to_string(i + 1); }
// The number is the position among all spots, crossed ones included; the computer's list therefore
// skips numbers instead of renumbering.
std::string SpotName(int i) { return "S" + std::to_string(i + 1); }

// Written as the thousandths they are, not as the nearest float's long decimals.
json Pair(Vec2 p) {
    // The rounding is done again in double because the float nearest 1.235 would print with a tail
    // of stray digits; 1235 / 1000 in double prints as 1.235.
    return json::array({std::round(static_cast<double>(p.x) * 1000.0) / 1000.0, std::round(static_cast<double>(p.y) * 1000.0) / 1000.0});
}

// A coordinate pair of a draft's text, within the editor's reach.
std::optional<Vec2> ReadPair(const json& j) {
    // Exactly two numbers, whole or not. The pair is not rounded here, so a text with finer
    // coordinates keeps them until an edit touches the point.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return std::nullopt;
    const Vec2 p{j[0].get<float>(), j[1].get<float>()};
    if (!Within(p)) return std::nullopt;
    return p;
}

// Takes a signed index so that -1, the answer for "no loop", can be passed and is refused like an
// index past the end.
template <typename T>
bool InRange(const std::vector<T>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size();
}

}  // namespace

std::optional<int> LevelDraft::LoopOf(DraftLoopRole role) const {
    for (size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].role == role) return static_cast<int>(i);
    }
    if (role == DraftLoopRole::Main && !loops.empty()) return 0;
    return std::nullopt;
}

// Second-path and upper spots share a tag and differ only by layer, so the tag alone does not give
// the kind back; DraftFromLevel reads both.
const char* SpotTag(DraftSpotKind kind) {
    switch (kind) {
        case DraftSpotKind::Plain: return "Respawn";
        case DraftSpotKind::SecondPath:
        case DraftSpotKind::Upper: return "secfloor";
        case DraftSpotKind::ThirdPath: return "trfloor";
        case DraftSpotKind::Crossed: return "NonPlable";
    }
    return "Respawn";
}
const char* SpotLayer(DraftSpotKind kind) { return kind == DraftSpotKind::Upper ? "Floor2" : "Floor"; }

// --- templates and copies ------------------------------------------------------------------

LevelDraft DraftFromTemplate(DraftTemplate which) {
    LevelDraft d;
    DraftLoop loop;
    loop.role = DraftLoopRole::Main;
    switch (which) {
        // Returns before the loop is added, so an empty draft holds no loop at all rather than a
        // loop without points.
        case DraftTemplate::Empty: return d;
        case DraftTemplate::Circle: loop.points = Ring(16, 2.3f, 2.3f); break;
        case DraftTemplate::Oval: loop.points = Ring(16, 2.45f, 1.7f); break;
        case DraftTemplate::RoundedSquare: {
            // A square of side 4 with corners of radius 0.7, three points to a corner.
            const float h = 2.0f, r = 0.7f;
            // The centres go clockwise from the top right, in step with the starting angle of 90
            // degrees per corner. Corner 0 gives (1.3, 2), (1.795, 1.795) and (2, 1.3), and corner
            // 1 goes on at (2, -1.3). In another order the outline would cross itself.
            const Vec2 centres[4] = {{h - r, h - r}, {h - r, -(h - r)}, {-(h - r), -(h - r)}, {-(h - r), h - r}};
            for (int c = 0; c < 4; ++c) {
                for (int k = 0; k < 3; ++k) {
                    const float a = (90.0f * static_cast<float>(c) + 45.0f * static_cast<float>(k)) * kDegToRad;
                    loop.points.push_back(Rounded(centres[c] + Vec2{r * std::sin(a), r * std::cos(a)}));
                }
            }
            break;
        }
        // The well-known heart curve in sines and cosines, scaled by 0.14 and raised by 0.35.
        // Point 0 is the notch at (0, 1.05), point 5 reaches the full half width of 2.24, and
        // point 10 is the tip at (0, -2.03).
        case DraftTemplate::Heart: {
            constexpr int kPoints = 20;
            for (int i = 0; i < kPoints; ++i) {
                const float t = 2.0f * kPi * static_cast<float>(i) / kPoints;
                const float s = std::sin(t);
                const float x = 16.0f * s * s * s;
                const float y = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
                loop.points.push_back(Rounded(Vec2{x * 0.14f, y * 0.14f + 0.35f}));
            }
            break;
        }
    }
    d.loops.push_back(std::move(loop));
    return d;
}

// The limit counts bytes, not letters, so a title in letters of several bytes holds fewer of them.
// Sanitizing comes first because the cut below depends on well-formed UTF-8.
std::string DraftTitleText(const std::string& title) {
    std::string clean = SanitizeUtf8(title);
    // Cut at a whole letter.
    while (clean.size() > kMaxDraftTitleBytes) {
        while (!clean.empty() && (static_cast<unsigned char>(clean.back()) & 0xC0) == 0x80) clean.pop_back();
        // The inner loop took only the trailing bytes of the letter; this takes its first byte, or
        // a whole one-byte letter. For a final two-byte letter such as C5 9F, 9F goes there and C5
        // here.
        if (!clean.empty()) clean.pop_back();
    }
    return clean;
}

// An editable copy that keeps only what a draft can hold: branch junctions, star radii and the
// level's own names are left behind, and lists past the draft's limits are cut at the end. Loops
// keep the order of the level's paths, so an index found among the paths is also the loop's index,
// as long as that loop was kept.
LevelDraft DraftFromLevel(const LevelData& level, DraftTitle title) {
    LevelDraft d;
    d.title = DraftTitleText(title == DraftTitle::Turkish && !level.titleTr.empty() ? level.titleTr : level.title);
    // No dots stands for a single-placement level throughout the draft; DraftLevelText turns it
    // back into that kind.
    d.dots = level.kind == LevelKind::SinglePlacement ? 0 : level.turns;
    auto indexOf = [&](const std::string& name) -> int {
        for (size_t i = 0; i < level.paths.size(); ++i) {
            if (level.paths[i].name == name) return static_cast<int>(i);
        }
        return -1;
    };
    for (const LevelPath& p : level.paths) {
        if (d.loops.size() >= kMaxDraftLoops) break;
        DraftLoop loop;
        loop.smooth = p.smooth;
        for (const Vec3& c : p.controlPoints) {
            // Points past the limit are dropped, not thinned out, so a very long loop closes from
            // its last kept point to its first.
            if (loop.points.size() < kMaxDraftLoopPoints) loop.points.push_back(Rounded(c.Xy()));
        }
        d.loops.push_back(std::move(loop));
    }
    const DraftLoopRole roles[3] = {DraftLoopRole::Main, DraftLoopRole::ThirdPath, DraftLoopRole::SecondPath};
    for (size_t k = 0; k < level.pathft.size() && k < 3; ++k) {
        const int i = indexOf(level.pathft[k]);
        // A role already given is not overwritten. A level without extra paths may name its main
        // loop three times, as DraftLevelText does; the second and third mentions must not take
        // the main role from it.
        if (i < 0 || static_cast<size_t>(i) >= d.loops.size() || d.loops[static_cast<size_t>(i)].role != DraftLoopRole::Flower) continue;
        d.loops[static_cast<size_t>(i)].role = roles[k];
    }
    for (const LevelSpot& s : level.spots) {
        if (d.spots.size() >= kMaxDraftSpots) break;
        DraftSpot spot{Rounded(s.position.Xy()), DraftSpotKind::Plain};
        // A tag that is none of these leaves the spot plain, so an unfamiliar one does not stop
        // the copy.
        if (s.tag == "NonPlable") spot.kind = DraftSpotKind::Crossed;
        else if (s.tag == "trfloor") spot.kind = DraftSpotKind::ThirdPath;
        else if (s.tag == "secfloor") spot.kind = s.layer == "Floor2" ? DraftSpotKind::Upper : DraftSpotKind::SecondPath;
        d.spots.push_back(spot);
    }
    for (const LevelJunction& j : level.junctions) {
        const int loop = indexOf(j.pathf);
        // Only two-way junctions have a place in a draft, and each needs its loop. One whose path
        // is unknown, or was cut by the loop limit, is left out, as its index would point past the
        // list.
        if (j.kind != "clone4" || loop < 0 || static_cast<size_t>(loop) >= d.loops.size()) continue;
        if (d.junctions.size() < kMaxDraftJunctions) d.junctions.push_back({Rounded(j.position.Xy()), loop});
    }
    for (const LevelStar& s : level.stars) {
        if (d.stars.size() < kMaxDraftStars) d.stars.push_back({Rounded(s.position.Xy())});
    }
    return d;
}

// --- a freehand stroke --------------------------------------------------------------------

std::optional<std::vector<Vec2>> SmoothStroke(const std::vector<Vec2>& stroke) {
    // No answer means the stroke makes no loop. The checks get finer on the way: enough samples,
    // enough length, ends near each other, some enclosed area, and at last three distinct points
    // within reach.
    if (stroke.size() < 8) return std::nullopt;
    // The closed stroke's length, and its points evenly spaced along it.
    std::vector<Vec2> ring = stroke;
    // The closing gap becomes an ordinary segment, so it counts in the length and gets points of
    // its own.
    ring.push_back(stroke.front());
    float length = 0.0f;
    for (size_t i = 1; i < ring.size(); ++i) length += Dist(ring[i - 1], ring[i]);
    // Too short, or too thin (the stroke ends far from where it began: not a loop).
    if (length < 2.0f || Dist(stroke.front(), stroke.back()) > 0.35f * length) return std::nullopt;
    // About one point every 0.55, within 8 to 32. A length of 8 gives 14 points, 0.571 apart; a
    // length of 2 would give 3 and is raised to 8; a length of 20 would give 36 and is held to 32.
    const int count = std::clamp(static_cast<int>(length / 0.55f), 8, 32);
    const float step = length / static_cast<float>(count);
    std::vector<Vec2> even;
    float along = 0.0f;  // how far the next even point lies along the stroke
    float walked = 0.0f;
    for (size_t i = 1; i < ring.size() && static_cast<int>(even.size()) < count; ++i) {
        const float seg = Dist(ring[i - 1], ring[i]);
        // One segment may yield several points or none. With a step of 0.4 and a first segment of
        // length 1, points fall at 0, 0.4 and 0.8, and the next, at 1.2, waits for the second
        // segment. Samples on top of each other have no length and are skipped, as t would divide
        // by zero. Stopping at count leaves out the point at the full length, which would repeat
        // the first.
        while (seg > 0.0f && along <= walked + seg && static_cast<int>(even.size()) < count) {
            const float t = (along - walked) / seg;
            even.push_back(ring[i - 1] + (ring[i] - ring[i - 1]) * t);
            along += step;
        }
        walked += seg;
    }
    if (even.size() < 6) return std::nullopt;
    // The hand's wobble smoothed out: each point pulled toward its neighbours, twice.
    for (int pass = 0; pass < 2; ++pass) {
        // Written to a second list so that each point is mixed from its neighbours as they were
        // before this pass; in place, the result would depend on where the loop starts.
        std::vector<Vec2> next(even.size());
        for (size_t i = 0; i < even.size(); ++i) {
            const Vec2 a = even[(i + even.size() - 1) % even.size()];
            const Vec2 b = even[(i + 1) % even.size()];
            next[i] = even[i] * 0.5f + (a + b) * 0.25f;
        }
        even = std::move(next);
    }
    // The area it encloses: a scribble that folds over itself to nothing is no loop.
    float area = 0.0f;
    // The shoelace sum, twice the signed area. The sign only tells the drawing direction, hence
    // the absolute value below; the lobes of a figure eight have opposite signs and cancel, so an
    // even one is refused too.
    for (size_t i = 0; i < even.size(); ++i) {
        const Vec2 a = even[i], b = even[(i + 1) % even.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) * 0.5f < 0.25f) return std::nullopt;
    std::vector<Vec2> out;
    for (const Vec2& p : even) {
        const Vec2 r = Rounded(p);
        if (!Within(r)) return std::nullopt;
        // Rounding can make neighbours equal, and the loader refuses a repeated point. The last
        // and first points are neighbours as well, so that pair is looked at after the loop.
        if (out.empty() || !(out.back() == r)) out.push_back(r);
    }
    if (out.size() >= 2 && out.front() == out.back()) out.pop_back();
    if (out.size() < 3) return std::nullopt;
    return out;
}

// --- the level file -----------------------------------------------------------------------

std::vector<Vec2> LoopCurve(const DraftLoop& loop) {
    // Fewer than three points make no closed curve to sample, so they come back as they are.
    if (loop.points.size() < 3) return loop.points;
    LevelPath path;
    path.smooth = loop.smooth;
    // The same spacing DraftLevelText writes for each path. Keep the two equal, or distances here
    // would be measured to a slightly different curve than the one the level plays on.
    path.spacing = 0.1f;
    for (const Vec2& p : loop.points) path.controlPoints.push_back({p.x, p.y, 0.0f});
    std::vector<Vec2> out;
    for (const Vec3& v : SamplePath(path)) out.push_back(v.Xy());
    return out;
}

// Measures to the sampled curve, not to the control points, which a spot can be far from. On a tie
// the earlier loop wins. The curves are sampled anew on each call, so calling this for many points
// costs accordingly. An `except` of -1 leaves no loop out.
LoopHit NearestLoop(const LevelDraft& draft, Vec2 p, int except) {
    LoopHit best;
    for (size_t i = 0; i < draft.loops.size(); ++i) {
        if (static_cast<int>(i) == except) continue;
        const std::vector<Vec2> curve = LoopCurve(draft.loops[i]);
        for (size_t k = 0; k < curve.size(); ++k) {
            // The index wraps so that the closing segment, from the last sample to the first, can
            // be the nearest too.
            const Vec2 q = NearestOnSegment(p, curve[k], curve[(k + 1) % curve.size()]);
            const float d = Dist(p, q);
            if (d < best.distance) best = {static_cast<int>(i), q, d};
        }
    }
    return best;
}

// Checks nothing: a half-made draft still gives a text, and the loader says what it lacks. A
// loop's upper flag and a role beyond the three path entries do not show in it, so a draft is kept
// through DraftJson, not through this text.
std::string DraftLevelText(const LevelDraft& d, const std::string& key) {
    json root;
    root["format"] = 1;
    root["kind"] = d.dots == 0 ? "single-placement" : "turn-based";
    root["key"] = key;
    // Sanitized here too because dump throws on a string that is not valid UTF-8, and a draft may
    // have been given its title without passing through the editor.
    const std::string title = SanitizeUtf8(d.title);
    if (!title.empty()) {
        root["title"] = title;
        root["titleTr"] = title;
    }
    if (d.dots != 0) {
        root["turns"] = d.dots;
    }
    root["fillP"] = 0.1;
    root["Ads"] = 0;
    // A role no loop holds falls back to the main loop, so the three entries are always filled:
    // with the second loop as main and no other role given, all three are Loop2. Without loops the
    // name is Loop1, which no path bears.
    auto nameOf = [&](std::optional<int> loop) {
        const std::optional<int> main = d.LoopOf(DraftLoopRole::Main);
        const int i = loop ? *loop : main ? *main : 0;
        return LoopName(i);
    };
    root["pathft"] = {nameOf(d.LoopOf(DraftLoopRole::Main)), nameOf(d.LoopOf(DraftLoopRole::ThirdPath)),
                      nameOf(d.LoopOf(DraftLoopRole::SecondPath))};
    json paths = json::array();
    for (size_t i = 0; i < d.loops.size(); ++i) {
        json points = json::array();
        for (const Vec2& p : d.loops[i].points) points.push_back(Pair(p));
        paths.push_back({{"name", LoopName(static_cast<int>(i))}, {"smooth", d.loops[i].smooth}, {"spacing", 0.1},
                         {"points", points}});
    }
    root["paths"] = paths;
    json spots = json::array();
    json takeable = json::array();
    // For a plain, a crossed and a plain spot the names are S1, S2 and S3 and the takeable list is
    // S1, S3. LoadAsIs undoes this numbering to find a spot again, so the two must skip the same
    // kinds.
    for (size_t i = 0; i < d.spots.size(); ++i) {
        const DraftSpot& s = d.spots[i];
        json spot = {{"name", SpotName(static_cast<int>(i))}, {"pos", Pair(s.pos)}};
        if (s.kind != DraftSpotKind::Plain) spot["tag"] = SpotTag(s.kind);
        if (s.kind == DraftSpotKind::Upper) spot["layer"] = "Floor2";
        spots.push_back(spot);
        if (s.kind != DraftSpotKind::Crossed) takeable.push_back(SpotName(static_cast<int>(i)));
    }
    root["spots"] = spots;
    if (d.dots != 0) {
        root["candidates"] = takeable;
        // At least 1, even while the draft has no takeable spot.
        root["blRand"] = std::max<size_t>(1, takeable.size());
    }
    if (!d.junctions.empty()) {
        json junctions = json::array();
        for (size_t i = 0; i < d.junctions.size(); ++i) {
            const DraftJunction& j = d.junctions[i];
            // Both heads follow the same loop and differ in their own tag and in the two tags they
            // stop at.
            const std::string loop = LoopName(j.loop);
            junctions.push_back({{"name", "Stem" + std::to_string(i + 1)},
                                 {"kind", "clone4"},
                                 {"pos", Pair(j.pos)},
                                 {"pathf", loop},
                                 {"heads", json::array({{{"tag", "Finish"}, {"wayt", {loop, "FinishR", "EnemyR"}}},
                                                        {{"tag", "FinishR"}, {"wayt", {loop, "Finish", "Enemy"}}}})}});
        }
        root["junctions"] = junctions;
    }
    if (!d.stars.empty()) {
        json stars = json::array();
        for (size_t i = 0; i < d.stars.size(); ++i) {
            // A draft keeps only a star's place, so the radius is this one even for a star copied
            // from a level that had another.
            stars.push_back({{"name", "Star" + std::to_string(i + 1)}, {"pos", Pair(d.stars[i].pos)}, {"radius", 0.18}});
        }
        root["stars"] = stars;
    }
    if (d.dots == 0) {
        root["enemySpots"] = takeable;
        root["starPositions"] = json::array({json::array({0.0, -0.707}), json::array({0.0, 0.707})});
        root["floorMask"] = {"Floor"};
        root["floorMask2"] = {"Floor2"};
        root["enemy"] = {"enemy"};
    }
    // The JSON library sorts the fields of an object by name, so equal drafts with the same key
    // give the same text.
    return root.dump(2) + "\n";
}

// Reads the list and index at the front of the loader's field name: "paths[2].points[0]" is loop
// 2, and what follows the bracket is ignored. A field of no listed kind, such as "title", gives
// the default place.
DraftPlace PlaceOfField(const std::string& field) {
    struct Prefix {
        const char* name;
        DraftPart part;
    };
    static const Prefix prefixes[] = {{"paths[", DraftPart::Loop},
                                      {"spots[", DraftPart::Spot},
                                      {"junctions[", DraftPart::Junction},
                                      {"stars[", DraftPart::Star}};
    for (const Prefix& p : prefixes) {
        const std::string name = p.name;
        if (field.rfind(name, 0) != 0) continue;
        int index = 0;
        size_t k = name.size();
        bool digits = false;
        // The bound on the index keeps a long run of digits from overflowing int. Digits left over
        // then stand where the bracket should be, so such a field matches nothing.
        while (k < field.size() && field[k] >= '0' && field[k] <= '9' && index < 100000) {
            index = index * 10 + (field[k] - '0');
            digits = true;
            ++k;
        }
        if (digits && k < field.size() && field[k] == ']') return {p.part, index};
    }
    return {};
}

namespace {

// Loads the draft's text and, on a refusal, works back from the loader's field to the part of the
// draft it is about.
DraftLoad LoadAsIs(const LevelDraft& draft, const std::string& key, const std::string& name) {
    DraftLoad out;
    out.text = DraftLevelText(draft, key);
    out.load = ParseLevel(out.text, name);
    if (out.load.error) {
        const LevelError& e = *out.load.error;
        out.message = e.message;
        out.place = PlaceOfField(e.field);
        // The computer's list names the takeable spots in order: a refusal of one is its spot's.
        for (const char* list : {"candidates[", "enemySpots["}) {
            const std::string prefix = list;
            if (e.field.rfind(prefix, 0) != 0) continue;
            // The index counts takeable spots only, so crossed ones are passed over. With a plain,
            // a crossed and a plain spot, "candidates[1]" leads to spot 2, not spot 1.
            const int n = std::atoi(e.field.c_str() + prefix.size());
            int seen = 0;
            for (size_t i = 0; i < draft.spots.size(); ++i) {
                if (draft.spots[i].kind == DraftSpotKind::Crossed) continue;
                if (seen++ == n) out.place = {DraftPart::Spot, static_cast<int>(i)};
            }
        }
        if (out.place.part != DraftPart::Level) {
            const size_t count = out.place.part == DraftPart::Loop       ? draft.loops.size()
                                 : out.place.part == DraftPart::Spot     ? draft.spots.size()
                                 : out.place.part == DraftPart::Junction ? draft.junctions.size()
                                                                         : draft.stars.size();
            // A place given out always has an index valid in this draft's list, so a caller may
            // use it to pick the part to show.
            if (out.place.index < 0 || static_cast<size_t>(out.place.index) >= count) out.place = {};
        }
    }
    return out;
}

}  // namespace

DraftLoad LoadDraft(const LevelDraft& draft, const std::string& key, const std::string& name) {
    DraftLoad out = LoadAsIs(draft, key, name);
    // A level still short of spots is refused for that before the loader looks at each spot;
    // the spot just placed wrong is what the player wants to hear of first. The same level
    // of one dot a side asks for the fewest spots: its refusal of a spot, in the loader's
    // words, comes first.
    if (out.load.error && out.place.part == DraftPart::Level && draft.dots != 1 && !draft.spots.empty()) {
        // Only the message and the place can come from this probe. The text and the loader's
        // reading stay those of the real draft, which is refused either way.
        LevelDraft probe = draft;
        probe.dots = 1;
        // And as many spots as one dot a side needs, put after the player's on the main loop,
        // so that the player's keep their numbers.
        const std::optional<int> main = draft.LoopOf(DraftLoopRole::Main);
        // Crossed spots do not count, as they never enter the computer's list.
        size_t takeable = 0;
        for (const DraftSpot& spot : draft.spots) takeable += spot.kind != DraftSpotKind::Crossed ? 1 : 0;
        if (main) {
            const std::vector<Vec2> curve = LoopCurve(draft.loops[static_cast<size_t>(*main)]);
            // Fills up to two takeable spots. With none placed and a curve of 60 samples they go
            // to samples 0 and 30, half the curve apart; with one placed, only sample 0 is used.
            for (size_t k = 0; takeable < 2 && !curve.empty(); ++k, ++takeable) {
                probe.spots.push_back({Rounded(curve[(k * curve.size()) / 2]), DraftSpotKind::Plain});
            }
        }
        const DraftLoad placed = LoadAsIs(probe, key, name);
        // An index at or past the player's own count is one of the added spots. The player never
        // placed it, so its refusal is dropped and the first message stands.
        if (placed.load.error && placed.place.part != DraftPart::Level &&
            (placed.place.part != DraftPart::Spot || static_cast<size_t>(placed.place.index) < draft.spots.size())) {
            out.place = placed.place;
            out.message = placed.message;
        }
    }
    return out;
}

// --- the draft's own text -----------------------------------------------------------------

std::string DraftJson(const LevelDraft& d) {
    // Unlike the level file, this keeps the roles and upper flags as they are, and flowers refer
    // to their loop by index. The four lists are written even when empty because DraftFromJson
    // refuses a text that lacks one.
    json loops = json::array();
    for (const DraftLoop& l : d.loops) {
        json points = json::array();
        for (const Vec2& p : l.points) points.push_back(Pair(p));
        loops.push_back({{"points", points}, {"smooth", l.smooth}, {"role", RoleWord(l.role)}, {"upper", l.upper}});
    }
    json spots = json::array();
    for (const DraftSpot& s : d.spots) spots.push_back({{"pos", Pair(s.pos)}, {"kind", KindWord(s.kind)}});
    json junctions = json::array();
    for (const DraftJunction& j : d.junctions) junctions.push_back({{"pos", Pair(j.pos)}, {"loop", j.loop}});
    json stars = json::array();
    for (const DraftStar& s : d.stars) stars.push_back(Pair(s.pos));
    return json{{"title", SanitizeUtf8(d.title)}, {"dots", d.dots}, {"loops", loops}, {"spots", spots},
                {"junctions", junctions}, {"stars", stars}}
        .dump();
}

// All or nothing: the first thing wrong ends the reading with a reason in `why`, which is left
// untouched on success. Only the form is checked; whether the draft makes a level is for LoadDraft
// to say.
std::optional<LevelDraft> DraftFromJson(const std::string& text, std::string& why) {
    const json root = ParseJsonText(text);
    auto fail = [&](const std::string& reason) -> std::optional<LevelDraft> {
        why = reason;
        return std::nullopt;
    };
    if (root.is_discarded() || !root.is_object()) return fail("is not a level being made");
    LevelDraft d;
    // A missing list, something other than a list and a list over its limit all come back as null.
    // The size is checked before any item is read.
    auto list = [&](const char* name, size_t cap) -> const json* {
        const auto it = root.find(name);
        if (it == root.end() || !it->is_array() || it->size() > cap) return nullptr;
        return &*it;
    };
    if (const auto t = root.find("title"); t != root.end()) {
        // The length is taken from the text as stored, before sanitizing; a longer title is
        // refused here, not cut as DraftTitleText does.
        if (!t->is_string() || t->get_ref<const std::string&>().size() > kMaxDraftTitleBytes) return fail("title: not a title");
        d.title = SanitizeUtf8(t->get_ref<const std::string&>());
    }
    const auto dots = root.find("dots");
    // The type is tested before the value is taken, since get throws on a wrong type. A number
    // written as 1.0 is not an integer to the library and is refused.
    if (dots == root.end() || !dots->is_number_integer() || dots->get<int>() < 0 || dots->get<int>() > 3) {
        return fail("dots: not 0 to 3");
    }
    d.dots = dots->get<int>();
    const json* loops = list("loops", kMaxDraftLoops);
    const json* spots = list("spots", kMaxDraftSpots);
    const json* junctions = list("junctions", kMaxDraftJunctions);
    const json* stars = list("stars", kMaxDraftStars);
    if (!loops || !spots || !junctions || !stars) return fail("a list is missing or too long");
    for (const json& l : *loops) {
        // The contains test must come before the lookup: on a const object, asking for a field
        // that is not there is undefined in this library.
        if (!l.is_object() || !l.contains("points") || !l["points"].is_array()) return fail("loops: a loop without points");
        const json& points = l["points"];
        if (points.size() < 3 || points.size() > kMaxDraftLoopPoints) return fail("loops: a loop of too few or too many points");
        DraftLoop loop;
        for (const json& p : points) {
            const auto v = ReadPair(p);
            if (!v) return fail("loops: a point out of reach");
            loop.points.push_back(*v);
        }
        // The flags and the role are optional: one that is missing or of the wrong type leaves the
        // loop's default, while a bad point refuses the whole draft.
        if (l.contains("smooth") && l["smooth"].is_boolean()) loop.smooth = l["smooth"].get<bool>();
        if (l.contains("upper") && l["upper"].is_boolean()) loop.upper = l["upper"].get<bool>();
        if (l.contains("role") && l["role"].is_string()) {
            const std::string& r = l["role"].get_ref<const std::string&>();
            for (DraftLoopRole role : {DraftLoopRole::Main, DraftLoopRole::ThirdPath, DraftLoopRole::SecondPath, DraftLoopRole::Flower}) {
                if (r == RoleWord(role)) loop.role = role;
            }
        }
        d.loops.push_back(std::move(loop));
    }
    for (const json& s : *spots) {
        if (!s.is_object() || !s.contains("pos")) return fail("spots: a spot without a place");
        const auto v = ReadPair(s["pos"]);
        if (!v) return fail("spots: a spot out of reach");
        DraftSpot spot{*v, DraftSpotKind::Plain};
        if (s.contains("kind") && s["kind"].is_string()) {
            const std::string& k = s["kind"].get_ref<const std::string&>();
            for (DraftSpotKind kind : {DraftSpotKind::Plain, DraftSpotKind::SecondPath, DraftSpotKind::Upper,
                                       DraftSpotKind::ThirdPath, DraftSpotKind::Crossed}) {
                if (k == KindWord(kind)) spot.kind = kind;
            }
        }
        d.spots.push_back(spot);
    }
    for (const json& j : *junctions) {
        if (!j.is_object() || !j.contains("pos") || !j.contains("loop") || !j["loop"].is_number_integer()) {
            return fail("junctions: a flower without a place or a loop");
        }
        const auto v = ReadPair(j["pos"]);
        const int loop = j["loop"].get<int>();
        // Compared with the loops already read, so the loops must come before the flowers in this
        // function.
        if (!v || loop < 0 || static_cast<size_t>(loop) >= d.loops.size()) return fail("junctions: a flower out of reach");
        d.junctions.push_back({*v, loop});
    }
    for (const json& s : *stars) {
        const auto v = ReadPair(s);
        if (!v) return fail("stars: a star out of reach");
        d.stars.push_back({*v});
    }
    return d;
}

// --- the steps ----------------------------------------------------------------------------

DraftEditor::DraftEditor(LevelDraft draft) : draft_(std::move(draft)) {}

// The one way an edit reaches the draft. The change works on a copy, so it may alter it halfway
// and then return false with nothing lost. A change that ends where it began adds no undo step. An
// accepted one clears the redo list, whose drafts followed from a state now left behind, and past
// the limit the oldest undo draft is dropped.
template <typename F>
bool DraftEditor::Step(F change) {
    LevelDraft next = draft_;
    if (!change(next) || next == draft_) return false;
    undo_.push_back(std::move(draft_));
    if (undo_.size() > kUndoSteps) undo_.erase(undo_.begin());
    redo_.clear();
    draft_ = std::move(next);
    ++revision_;
    return true;
}

// The revision goes up here as well, never back, so a reader that compares revisions notices an
// undo even though the draft is an earlier one.
bool DraftEditor::Undo() {
    if (undo_.empty()) return false;
    redo_.push_back(std::move(draft_));
    draft_ = std::move(undo_.back());
    undo_.pop_back();
    ++revision_;
    return true;
}

// Needs no limit of its own: undo and redo only pass drafts between the two lists, so together
// they hold no more than Step allowed.
bool DraftEditor::Redo() {
    if (redo_.empty()) return false;
    undo_.push_back(std::move(draft_));
    draft_ = std::move(redo_.back());
    redo_.pop_back();
    ++revision_;
    return true;
}

namespace {

// The loop a spot, flower or star lies on, when it lies on one.
int LoopUnder(const LevelDraft& d, Vec2 p) {
    // Only the nearest loop counts. Where two loops cross, a spot belongs to one of them and moves
    // with that one alone.
    const LoopHit hit = NearestLoop(d, p);
    return hit.distance <= kOnLoop ? hit.loop : -1;
}

// Moves everything that lies on loop `loop` by `move`, and the loop's points too.
template <typename Move>
bool MoveWithLoop(LevelDraft& d, int loop, Move move) {
    // What lies on the loop is gathered before anything moves. Once the points have shifted, the
    // same test would measure to the new curve and leave the spots behind.
    std::vector<size_t> spots, junctions, stars;
    for (size_t i = 0; i < d.spots.size(); ++i) {
        if (LoopUnder(d, d.spots[i].pos) == loop) spots.push_back(i);
    }
    for (size_t i = 0; i < d.junctions.size(); ++i) {
        if (LoopUnder(d, d.junctions[i].pos) == loop) junctions.push_back(i);
    }
    for (size_t i = 0; i < d.stars.size(); ++i) {
        if (LoopUnder(d, d.stars[i].pos) == loop) stars.push_back(i);
    }
    auto place = [&](Vec2& p) {
        p = Rounded(move(p));
        return Within(p);
    };
    for (Vec2& p : d.loops[static_cast<size_t>(loop)].points) {
        // Leaves the draft partly moved on failure, so this may run only on the copy a Step will
        // throw away.
        if (!place(p)) return false;
    }
    for (size_t i : spots) {
        if (!place(d.spots[i].pos)) return false;
    }
    for (size_t i : junctions) {
        if (!place(d.junctions[i].pos)) return false;
    }
    for (size_t i : stars) {
        if (!place(d.stars[i].pos)) return false;
    }
    // No two neighbouring points of a loop the same (the loader refuses a repeated point).
    const std::vector<Vec2>& pts = d.loops[static_cast<size_t>(loop)].points;
    // Shrinking a loop can bring two points to the same thousandth, in which case the whole move
    // is refused.
    for (size_t i = 0; i < pts.size(); ++i) {
        if (pts[i] == pts[(i + 1) % pts.size()]) return false;
    }
    return true;
}

// Looks at both neighbours, wrapping at the ends, as the last point of a loop is followed by the
// first. The list must not be empty.
bool FreeOfNeighbours(const std::vector<Vec2>& pts, size_t i) {
    const size_t n = pts.size();
    return !(pts[i] == pts[(i + 1) % n]) && !(pts[i] == pts[(i + n - 1) % n]);
}

}  // namespace

bool DraftEditor::AddLoop(std::vector<Vec2> points, bool smooth) {
    return Step([&](LevelDraft& d) {
        // Refused outright rather than cut to size, so a loop is added whole or not at all.
        if (d.loops.size() >= kMaxDraftLoops || points.size() < 3 || points.size() > kMaxDraftLoopPoints) return false;
        DraftLoop loop;
        loop.smooth = smooth;
        for (const Vec2& p : points) {
            const Vec2 r = Rounded(p);
            if (!Within(r)) return false;
            loop.points.push_back(r);
        }
        for (size_t i = 0; i < loop.points.size(); ++i) {
            if (!FreeOfNeighbours(loop.points, i)) return false;
        }
        // The first loop is the main one; a loop drawn after it waits for a role.
        loop.role = d.LoopOf(DraftLoopRole::Main) ? DraftLoopRole::Flower : DraftLoopRole::Main;
        d.loops.push_back(std::move(loop));
        return true;
    });
}

// False both when the stroke makes no loop and when the loop is refused, for instance because the
// draft is full. A drawn loop is always smooth.
bool DraftEditor::DrawLoop(const std::vector<Vec2>& stroke) {
    const auto points = SmoothStroke(stroke);
    return points && AddLoop(*points, true);
}

bool DraftEditor::RemoveLoop(int loop) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.loops, loop)) return false;
        // Flowers that release lines round it go with it; the others keep their loops.
        std::vector<DraftJunction> kept;
        for (DraftJunction j : d.junctions) {
            if (j.loop == loop) continue;
            // Loops after the removed one move down by one: with loop 1 gone, a flower on loop 2
            // now belongs to loop 1.
            if (j.loop > loop) --j.loop;
            kept.push_back(j);
        }
        d.junctions = std::move(kept);
        // Asked before the erase, while the index still means this loop. It is also true for a
        // first loop that only stood in for the main one.
        const bool wasMain = d.LoopOf(DraftLoopRole::Main) == loop;
        d.loops.erase(d.loops.begin() + loop);
        if (wasMain && !d.loops.empty()) {
            d.loops.front().role = DraftLoopRole::Main;
            for (size_t i = 1; i < d.loops.size(); ++i) {
                if (d.loops[i].role == DraftLoopRole::Main) d.loops[i].role = DraftLoopRole::Flower;
            }
        }
        return true;
    });
}

// The point goes in behind `after`; behind the last point it lands on the closing edge. It is
// checked after the insert, against the two neighbours it then has.
bool DraftEditor::AddPoint(int loop, int after, Vec2 at) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.loops, loop)) return false;
        std::vector<Vec2>& pts = d.loops[static_cast<size_t>(loop)].points;
        if (!InRange(pts, after) || pts.size() >= kMaxDraftLoopPoints) return false;
        const Vec2 r = Rounded(at);
        if (!Within(r)) return false;
        pts.insert(pts.begin() + after + 1, r);
        return FreeOfNeighbours(pts, static_cast<size_t>(after) + 1);
    });
}

bool DraftEditor::MovePoint(int loop, int point, Vec2 to) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.loops, loop)) return false;
        std::vector<Vec2>& pts = d.loops[static_cast<size_t>(loop)].points;
        if (!InRange(pts, point)) return false;
        const Vec2 r = Rounded(to);
        if (!Within(r)) return false;
        // Only the control point moves. Spots, flowers and stars on the loop stay where they are,
        // unlike when the whole loop is moved.
        pts[static_cast<size_t>(point)] = r;
        return FreeOfNeighbours(pts, static_cast<size_t>(point));
    });
}

bool DraftEditor::RemovePoint(int loop, int point) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.loops, loop)) return false;
        std::vector<Vec2>& pts = d.loops[static_cast<size_t>(loop)].points;
        // Three points are the fewest a loop may have, here and in DraftFromJson.
        if (!InRange(pts, point) || pts.size() <= 3) return false;
        pts.erase(pts.begin() + point);
        const size_t n = pts.size();
        // The two points that have become neighbours must differ. Removing point 4 of 5 leaves n =
        // 4 and compares points 0 and 3, the ends of the new closing edge.
        return !(pts[static_cast<size_t>(point) % n] == pts[(static_cast<size_t>(point) + n - 1) % n]);
    });
}

bool DraftEditor::MoveLoop(int loop, Vec2 by) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.loops, loop)) return false;
        // The offset is added to each point and the sum rounded, so an offset below half a
        // thousandth may change nothing, and then no step is made.
        return MoveWithLoop(d, loop, [&](Vec2 p) { return p + by; });
    });
}

bool DraftEditor::ScaleLoop(int loop, float factor) {
    return Step([&](LevelDraft& d) {
        // The range also shuts out zero, which would collapse the loop to a point, and negative
        // factors, which would turn it over.
        if (!InRange(d.loops, loop) || !std::isfinite(factor) || factor < 0.2f || factor > 5.0f) return false;
        Vec2 centre;
        const std::vector<Vec2>& pts = d.loops[static_cast<size_t>(loop)].points;
        // The centre is the mean of the control points, so it leans to where they lie dense. It is
        // worked out in full before the move, which changes those very points. About a centre of
        // (1, 0), a factor of 2 takes (1.5, 0) to (2, 0).
        for (const Vec2& p : pts) centre = centre + p;
        centre = centre * (1.0f / static_cast<float>(pts.size()));
        return MoveWithLoop(d, loop, [&](Vec2 p) { return centre + (p - centre) * factor; });
    });
}

bool DraftEditor::SetLoopRole(int loop, DraftLoopRole role) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.loops, loop)) return false;
        if (role == DraftLoopRole::Main) {
            for (DraftLoop& l : d.loops) {
                if (l.role == DraftLoopRole::Main) l.role = DraftLoopRole::Flower;
            }
            d.loops[static_cast<size_t>(loop)].role = role;
            return true;
        }
        // There is always a main loop: the first one stands for it while none is marked, and
        // a main loop that takes another role hands it on to the first of the others.
        const int main = *d.LoopOf(DraftLoopRole::Main);
        // Marks a loop that only stood in for the main one before roles change, so it does not
        // lose its standing by accident. The dereference above holds because a valid loop index
        // means there is at least one loop.
        d.loops[static_cast<size_t>(main)].role = DraftLoopRole::Main;
        if (main == loop) {
            // The only loop has to stay the main one, so it can take no other role.
            if (d.loops.size() < 2) return false;
            // When loop 0 gives up the main role, loop 1 takes it; when a later loop does, loop 0
            // takes it. The heir loses any role it had.
            d.loops[loop == 0 ? 1 : 0].role = DraftLoopRole::Main;
        }
        // The second and third path belong to one loop each, so the former holder becomes a flower
        // loop. Any number of loops may be flower loops.
        if (role != DraftLoopRole::Flower) {
            for (DraftLoop& l : d.loops) {
                if (l.role == role) l.role = DraftLoopRole::Flower;
            }
        }
        d.loops[static_cast<size_t>(loop)].role = role;
        return true;
    });
}

bool DraftEditor::SetLoopUpper(int loop, bool upper) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.loops, loop)) return false;
        d.loops[static_cast<size_t>(loop)].upper = upper;
        // Its plain spots go up with it, and come down again.
        for (DraftSpot& s : d.spots) {
            // Second-path, third-path and crossed spots on the loop keep their kind. Only spots
            // present now are changed; a spot placed later has the kind it is given.
            if (LoopUnder(d, s.pos) != loop) continue;
            if (upper && s.kind == DraftSpotKind::Plain) s.kind = DraftSpotKind::Upper;
            if (!upper && s.kind == DraftSpotKind::Upper) s.kind = DraftSpotKind::Plain;
        }
        return true;
    });
}

// Changes how the curve runs between the points, not the points themselves. Spots on the loop are
// not moved to the new curve.
bool DraftEditor::SetLoopSmooth(int loop, bool smooth) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.loops, loop)) return false;
        d.loops[static_cast<size_t>(loop)].smooth = smooth;
        return true;
    });
}

// Does not ask for a loop under the spot; LoadDraft reports what the loader thinks of the place.
// New spots go last, so the names of the earlier ones hold, and the list's order is the level's
// reveal order.
bool DraftEditor::PlaceSpot(Vec2 at, DraftSpotKind kind) {
    return Step([&](LevelDraft& d) {
        const Vec2 r = Rounded(at);
        if (d.spots.size() >= kMaxDraftSpots || !Within(r)) return false;
        d.spots.push_back({r, kind});
        return true;
    });
}

bool DraftEditor::MoveSpot(int spot, Vec2 to) {
    return Step([&](LevelDraft& d) {
        const Vec2 r = Rounded(to);
        if (!InRange(d.spots, spot) || !Within(r)) return false;
        d.spots[static_cast<size_t>(spot)].pos = r;
        return true;
    });
}

// Crossing a spot out keeps its number but takes it off the computer's list, so the entries after
// it there move up.
bool DraftEditor::SetSpotKind(int spot, DraftSpotKind kind) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.spots, spot)) return false;
        d.spots[static_cast<size_t>(spot)].kind = kind;
        return true;
    });
}

// Later spots move down by one and take new names, so an index kept from before the removal may
// mean another spot.
bool DraftEditor::RemoveSpot(int spot) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.spots, spot)) return false;
        d.spots.erase(d.spots.begin() + spot);
        return true;
    });
}

// The loop is the one the caller names, whether or not the flower lies on it.
bool DraftEditor::PlaceJunction(Vec2 at, int loop) {
    return Step([&](LevelDraft& d) {
        const Vec2 r = Rounded(at);
        if (d.junctions.size() >= kMaxDraftJunctions || !InRange(d.loops, loop) || !Within(r)) return false;
        d.junctions.push_back({r, loop});
        return true;
    });
}

// Keeps the flower's loop even when it is moved next to another one.
bool DraftEditor::MoveJunction(int junction, Vec2 to) {
    return Step([&](LevelDraft& d) {
        const Vec2 r = Rounded(to);
        if (!InRange(d.junctions, junction) || !Within(r)) return false;
        d.junctions[static_cast<size_t>(junction)].pos = r;
        return true;
    });
}

bool DraftEditor::RemoveJunction(int junction) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.junctions, junction)) return false;
        d.junctions.erase(d.junctions.begin() + junction);
        return true;
    });
}

bool DraftEditor::PlaceStar(Vec2 at) {
    return Step([&](LevelDraft& d) {
        const Vec2 r = Rounded(at);
        if (d.stars.size() >= kMaxDraftStars || !Within(r)) return false;
        d.stars.push_back({r});
        return true;
    });
}

bool DraftEditor::MoveStar(int star, Vec2 to) {
    return Step([&](LevelDraft& d) {
        const Vec2 r = Rounded(to);
        if (!InRange(d.stars, star) || !Within(r)) return false;
        d.stars[static_cast<size_t>(star)].pos = r;
        return true;
    });
}

bool DraftEditor::RemoveStar(int star) {
    return Step([&](LevelDraft& d) {
        if (!InRange(d.stars, star)) return false;
        d.stars.erase(d.stars.begin() + star);
        return true;
    });
}

// From 0, a single-placement level, to 3 a side; other numbers are refused, not clamped.
// DraftFromJson accepts the same range, so change both together.
bool DraftEditor::SetDots(int dots) {
    return Step([&](LevelDraft& d) {
        if (dots < 0 || dots > 3) return false;
        d.dots = dots;
        return true;
    });
}

// A title too long is cut, not refused. False therefore means only that the cleaned title equals
// the present one.
bool DraftEditor::SetTitle(const std::string& title) {
    return Step([&](LevelDraft& d) {
        d.title = DraftTitleText(title);
        return true;
    });
}

// Swaps in a whole draft as a single step, so one undo brings the former one back. It is taken as
// given, without the rounding and limits of the other edits.
bool DraftEditor::Replace(const LevelDraft& draft) {
    return Step([&](LevelDraft& d) {
        d = draft;
        return true;
    });
}

}  // namespace lt
