#include "presentation/track_lanes.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"
#include "platform/path_follower.h"
#include "platform/scene.h"
#include "platform/trail.h"

namespace lt {

namespace {

// Two lines share a stretch where one runs within half a line's width of the other and along
// it: within 25° of its direction, either way. Lines that cross at a wider angle only cross.
constexpr float kAlong = 0.906f;

// How far p lies from the segment from a to b, and where along it (0 at a, 1 at b) the
// nearest point is.
struct Nearest {
    float distance;
    float along;
};

Nearest SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return {Length(p - (a + ab * t)), t};
}

Vec2 Direction(const std::vector<Vec3>& pts, size_t k) {
    const size_t n = pts.size();
    const Vec2 d = pts[std::min(k + 1, n - 1)].Xy() - pts[k > 0 ? k - 1 : 0].Xy();
    const float len = Length(d);
    return len > 1e-6f ? d * (1.0f / len) : Vec2{};
}

// Which side of a line the outside of its loop lies on: the path's winding and the way the
// line runs round it.
int OutsideOf(const AnimatedTrail& trail) {
    const PathFollower* follower = trail.Object().GetComponent<PathFollower>();
    if (follower == nullptr || follower->Followed() == nullptr) return 0;
    const std::vector<Vec3>& p = follower->Followed()->points;
    float area = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec3 a = p[i];
        const Vec3 b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // Forward round a loop drawn anticlockwise, the inside is on the left.
    const bool anticlockwise = area >= 0.0f;
    return anticlockwise == follower->Forward() ? 1 : -1;
}

}  // namespace

void TrackLanes::Update(const std::vector<AnimatedTrail*>& trails) {
    if (tracks_.size() != trails.size()) tracks_.assign(trails.size(), Track{});
    for (size_t i = 0; i < trails.size(); ++i) {
        Track& t = tracks_[i];
        const AnimatedTrail* trail = trails[i];
        if (trail == nullptr) continue;
        if (trail->PointCount() < t.seen) t = Track{};  // the trail started again
        if (t.shares.capacity() == 0) t.shares.reserve(AnimatedTrail::kReservedPoints);
        t.shares.resize(trail->PointCount());
        if (t.outside == 0) t.outside = OutsideOf(*trail);
        const std::vector<Vec3>& pts = trail->Points();
        for (; t.measured < pts.size(); ++t.measured) {
            if (t.measured > 0) t.step = std::max(t.step, Distance(pts[t.measured - 1], pts[t.measured]));
        }
    }
    for (size_t i = 0; i < trails.size(); ++i) {
        if (trails[i] == nullptr) continue;
        Track& t = tracks_[i];
        const size_t n = trails[i]->PointCount();
        // A point is looked at once the next one shows which way the line runs there.
        while (t.seen + 1 < n) {
            const Vec2 p = trails[i]->Points()[t.seen].Xy();
            t.low = {std::min(t.low.x, p.x), std::min(t.low.y, p.y)};
            t.high = {std::max(t.high.x, p.x), std::max(t.high.y, p.y)};
            Look(trails, i, t.seen);
            t.seen += 1;
        }
    }
}

// Point k of line i against every other line: the point near another's stretch, and the other's
// points near the segment that ends at this point.
void TrackLanes::Look(const std::vector<AnimatedTrail*>& trails, size_t i, size_t k) {
    const std::vector<Vec3>& mine = trails[i]->Points();
    const Vec2 p = mine[k].Xy();
    const Vec2 dir = Direction(mine, k);
    const float near = trails[i]->width * 0.5f;
    bool changed = false;
    for (size_t j = 0; j < trails.size(); ++j) {
        if (j == i || trails[j] == nullptr) continue;
        const std::vector<Vec3>& theirs = trails[j]->Points();
        const size_t m = std::min(theirs.size(), tracks_[j].shares.size());
        if (m < 2) continue;
        const Track& other = tracks_[j];
        // Their box, with the points not yet looked at: only a line near this point matters.
        Vec2 low = other.low, high = other.high;
        for (size_t q = other.seen; q < m; ++q) {
            const Vec2 o = theirs[q].Xy();
            low = {std::min(low.x, o.x), std::min(low.y, o.y)};
            high = {std::max(high.x, o.x), std::max(high.y, o.y)};
        }
        if (p.x < low.x - near - 0.1f || p.x > high.x + near + 0.1f || p.y < low.y - near - 0.1f ||
            p.y > high.y + near + 0.1f) {
            continue;
        }
        const Vec2 prev = mine[k > 0 ? k - 1 : 0].Xy();
        // The two lines of one dot (or of one junction) set out from the same spot, opposite
        // ways: about that spot they lie together without sharing anything.
        const Vec2 start = mine[0].Xy();
        const bool oneStart = Length(theirs[0].Xy() - start) < 2.0f * near;
        auto byTheStart = [&](Vec2 at) { return oneStart && Length(at - start) < 2.0f * near; };
        // Points of theirs farther than this cannot be near: a far point skips the ones that
        // cannot have come near in the steps between.
        const float slack = near + std::max(other.step, Length(p - prev));
        for (size_t q = 0; q < m; ++q) {
            const Vec2 o = theirs[q].Xy();
            const float apart = Length(o - p);
            if (apart > slack && other.step > 0.0f) {
                const size_t skip = static_cast<size_t>((apart - slack) / other.step);
                if (skip > 1) {
                    q += skip - 1;
                    continue;
                }
            }
            // Their stretch from q to q + 1 near this point. Near only an end of their line
            // (the two lines of one dot set out from the same spot, two heads meet) is not
            // sharing a stretch.
            if (q + 1 < m) {
                const Nearest n = SegmentDistance(p, o, theirs[q + 1].Xy());
                const bool atTheirEnd = (q == 0 && n.along <= 0.0f) || (q + 2 == m && n.along >= 1.0f);
                const float along = Dot(dir, Direction(theirs, q));
                if (n.distance < near && !atTheirEnd && !byTheStart(p) && std::fabs(along) >= kAlong) {
                    changed |= Add(i, k, j, along > 0.0f ? 1 : -1);
                }
            }
            // Their point q near the stretch that ends here, unless only near this line's start.
            if (k > 0) {
                const Nearest n = SegmentDistance(o, prev, p);
                const bool atMyStart = k == 1 && n.along <= 0.0f;
                const float along = Dot(dir, Direction(theirs, q));
                if (n.distance < near && !atMyStart && !byTheStart(o) && std::fabs(along) >= kAlong &&
                    Add(j, q, i, along > 0.0f ? 1 : -1)) {
                    Place(trails, j, q);
                }
            }
        }
    }
    if (changed) Place(trails, i, k);
}

bool TrackLanes::Add(size_t trail, size_t point, size_t other, int sign) {
    Share& s = tracks_[trail].shares[point];
    for (size_t a = 0; a < s.count; ++a) {
        if (s.others[a].trail == other) return false;
    }
    if (s.count >= s.others.size()) return false;
    s.others[s.count] = {static_cast<uint16_t>(other), static_cast<int8_t>(sign)};
    s.count += 1;
    return true;
}

// The lane of a point from the lines that share its stretch: their order from the outside in,
// seen from the outermost line's outside.
void TrackLanes::Place(const std::vector<AnimatedTrail*>& trails, size_t trail, size_t point) {
    const Share& s = tracks_[trail].shares[point];
    auto before = [&](size_t a, size_t b) {
        const int fa = trails[a]->sortingOrder, fb = trails[b]->sortingOrder;
        return fa != fb ? fa > fb : a < b;
    };
    size_t outermost = trail;
    int sign = 1;  // how the outermost line runs, beside this one
    size_t rank = 0;
    for (size_t a = 0; a < s.count; ++a) {
        const size_t o = s.others[a].trail;
        if (before(o, trail)) rank += 1;
        if (before(o, outermost)) {
            outermost = o;
            sign = s.others[a].sign;
        }
    }
    const int outside = tracks_[outermost].outside != 0 ? tracks_[outermost].outside : 1;
    const float lanes = static_cast<float>(s.count + 1);
    const float across = 0.5f - (static_cast<float>(rank) + 0.5f) / lanes;
    trails[trail]->SetLane(point, {static_cast<float>(outside * sign) * across, 1.0f / lanes});
}

}  // namespace lt
