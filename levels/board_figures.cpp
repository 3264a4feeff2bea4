/*
 * Measures boards by their geometry: the outermost path and whether it is round, the tightest pair
 * of spots on screen, the mechanics present, and how far two boards differ in shape. BoardDistance
 * does the heaviest work, trying 16 orientations of one board against the other and handing its
 * best result so far to the directed distance helpers as a cap, so poor orientations are abandoned
 * early. All of it reads the level data without changing it, and comparisons ignore depth.
 */
#include "levels/board_figures.h"

#include <algorithm>
#include <cmath>

#include "levels/level_view.h"

namespace lt {

namespace {

double Far(const Vec3& p) { return std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y); }

using Polyline = std::vector<Vec2>;

// Projects `p` onto the line and clamps to the segment's ends. For a segment from (0,0) to (10,0)
// and the point (13,4), t is 1.3, clamped to 1, so the distance is 5. A zero-length segment falls
// back to the distance from `a`, avoiding a division by zero.
double SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len = Dot(ab, ab);
    float t = len > 0.0f ? Dot(p - a, ab) / len : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return Length(p - (a + ab * t));
}

// The farthest any point of `from` lies from the closed polylines of `to`; stops early once
// it reaches `cap`.
double Directed(const std::vector<Polyline>& from, const std::vector<Polyline>& to, double cap) {
    double worst = 0.0;
    for (const Polyline& line : from) {
        for (const Vec2& p : line) {
            // If `to` has no points this value survives, so the result is the cap: a board with
            // paths never matches one without.
            double nearest = 1e9;
            for (const Polyline& other : to) {
                // Once `nearest` is no larger than `worst`, this point can't raise the result, so
                // its remaining segments are skipped.
                for (size_t i = 0; i < other.size() && nearest > worst; ++i) {
                    // The modulo adds the closing segment from the last point back to the first.
                    nearest = std::min(nearest, SegmentDistance(p, other[i], other[(i + 1) % other.size()]));
                }
            }
            worst = std::max(worst, nearest);
            // A result equal to the cap means "at least this much", not an exact distance.
            if (worst >= cap) return cap;
        }
    }
    return worst;
}

// The same measure and cap rule for bare points. An empty `from` gives 0, so a missing set only
// shows when the other direction is measured too.
double DirectedPoints(const std::vector<Vec2>& from, const std::vector<Vec2>& to, double cap) {
    double worst = 0.0;
    for (const Vec2& p : from) {
        double nearest = 1e9;
        for (const Vec2& q : to) nearest = std::min(nearest, static_cast<double>(Length(p - q)));
        worst = std::max(worst, nearest);
        if (worst >= cap) return cap;
    }
    return worst;
}

Vec2 Turned(Vec2 p, int turn, bool mirrored) {
    // Mirroring comes before turning; together with the eight 45-degree steps this covers 16
    // orientations about the origin.
    if (mirrored) p.x = -p.x;
    return Rotate(p, 45.0f * static_cast<float>(turn));
}

}  // namespace

// Picks the path owning the point farthest from the origin, the earlier path on a tie. Returns
// null when no path has points; otherwise the pointer refers into `level` and lives no longer than
// its paths.
const LevelPath* OuterPath(const LevelData& level) {
    const LevelPath* outer = nullptr;
    double reach = -1.0;
    for (const LevelPath& path : level.paths) {
        for (const Vec3& p : path.points) {
            if (Far(p) > reach) {
                reach = Far(p);
                outer = &path;
            }
        }
    }
    return outer;
}

bool OuterIsCircle(const LevelData& level) {
    const LevelPath* outer = OuterPath(level);
    if (outer == nullptr || outer->points.size() < 3) return false;
    // The centre is the average of the points, so a circle placed away from the origin is still
    // recognised.
    double cx = 0.0, cy = 0.0;
    for (const Vec3& p : outer->points) {
        cx += p.x;
        cy += p.y;
    }
    cx /= static_cast<double>(outer->points.size());
    cy /= static_cast<double>(outer->points.size());
    double lo = 1e9, hi = 0.0;
    for (const Vec3& p : outer->points) {
        const double r = std::hypot(p.x - cx, p.y - cy);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    // Allows the radius to vary about 4% either side of the midpoint between smallest and largest.
    // Radii from 2.45 to 2.6 pass (0.15 against 0.202); 2.3 to 2.6 fail (0.3 against 0.196). The
    // first test rejects points that all coincide.
    return hi > 0.0 && hi - lo <= 0.04 * (hi + lo);
}

SpotGap ClosestSpots(const LevelData& level) {
    SpotGap gap;
    // `cameraSize` counts as half the visible height, so it must not be zero. A 1000-pixel height
    // and a size of 5 would give 100 pixels per unit.
    const double pixelsPerUnit = static_cast<double>(kLogicalScreen.y) / (2.0 * static_cast<double>(level.cameraSize));
    for (size_t i = 0; i < level.spots.size(); ++i) {
        for (size_t j = i + 1; j < level.spots.size(); ++j) {
            const LevelSpot& a = level.spots[i];
            const LevelSpot& b = level.spots[j];
            const double d = Length(a.position.Xy() - b.position.Xy());
            // Both conditions are needed: two spots of the same layer that nearly coincide still
            // count as a gap.
            if (a.layer != b.layer && d < 0.05) continue;  // one spot above the other
            // Starts from the default SpotGap, which is returned as is when there are fewer than
            // two spots.
            if (d * pixelsPerUnit < gap.pixels) gap = {d * pixelsPerUnit, a.name, b.name};
        }
    }
    return gap;
}

const std::vector<std::string>& AllMechanics() {
    // These strings and their order match what Mechanics pushes; a new mechanic has to be added in
    // both places.
    static const std::vector<std::string> all = {"third path", "secfloor path", "second floor", "blocked",
                                                 "Clone3",     "Clone4",        "stars",        "single-placement"};
    return all;
}

std::vector<std::string> Mechanics(const LevelData& level) {
    // Flags are gathered first so a mechanic is listed once however many spots or junctions show
    // it, and in a fixed order.
    bool third = false, sec = false, floor2 = false, blocked = false, clone3 = false, clone4 = false;
    for (const LevelSpot& s : level.spots) {
        third = third || s.tag == "trfloor";
        sec = sec || s.tag == "secfloor";
        floor2 = floor2 || s.layer == "Floor2";
        blocked = blocked || s.tag == "NonPlable";
    }
    for (const LevelJunction& j : level.junctions) {
        clone3 = clone3 || j.kind == "clone3";
        clone4 = clone4 || j.kind == "clone4";
    }
    std::vector<std::string> out;
    if (third) out.push_back("third path");
    if (sec) out.push_back("secfloor path");
    if (floor2) out.push_back("second floor");
    if (blocked) out.push_back("blocked");
    if (clone3) out.push_back("Clone3");
    if (clone4) out.push_back("Clone4");
    if (!level.stars.empty()) out.push_back("stars");
    if (level.kind == LevelKind::SinglePlacement) out.push_back("single-placement");
    return out;
}

double BoardDistance(const LevelData& a, const LevelData& b, double cap) {
    std::vector<Vec2> spotsA;
    for (const LevelSpot& s : a.spots) spotsA.push_back(s.position.Xy());
    std::vector<Polyline> pathsA;
    for (const LevelPath& p : a.paths) {
        Polyline line;
        for (const Vec3& q : p.points) line.push_back(q.Xy());
        pathsA.push_back(line);
    }
    // Starting at `cap` means boards that differ by that much or more return exactly `cap`. Once a
    // perfect match brings this to 0, every later orientation is skipped.
    double best = cap;
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
        for (int turn = 0; turn < 8; ++turn) {
            std::vector<Vec2> spotsB;
            for (const LevelSpot& s : b.spots) spotsB.push_back(Turned(s.position.Xy(), turn, mirrored != 0));
            // Both directions are needed: if one board's spots are a subset of the other's, one
            // direction alone gives 0. Spots are tested first so most of the path work is avoided
            // when they already rule the orientation out.
            double d = std::max(DirectedPoints(spotsA, spotsB, best), DirectedPoints(spotsB, spotsA, best));
            if (d >= best) continue;
            std::vector<Polyline> pathsB;
            for (const LevelPath& p : b.paths) {
                Polyline line;
                for (const Vec3& q : p.points) line.push_back(Turned(q.Xy(), turn, mirrored != 0));
                pathsB.push_back(line);
            }
            d = std::max(d, Directed(pathsA, pathsB, best));
            if (d >= best) continue;
            // The larger of all four directed distances counts, so spots and paths must both fit
            // for a low score.
            d = std::max(d, Directed(pathsB, pathsA, best));
            best = std::min(best, d);
        }
    }
    return best;
}

}  // namespace lt
