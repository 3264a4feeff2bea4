// Lines along the same stretch of track take lanes side by side; lines that only cross, or
// the two lines of one dot setting out from it, keep their whole width.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/trail.h"
#include "presentation/track_lanes.h"

namespace lt {
namespace {

// A straight run of points every 0.04 from one place to another.
std::vector<Vec3> Straight(Vec2 from, Vec2 to) {
    std::vector<Vec3> points;
    const int steps = static_cast<int>(Length(to - from) / 0.04f);
    for (int i = 0; i <= steps; ++i) {
        const Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        points.push_back({p.x, p.y, 0.0f});
    }
    return points;
}

struct LineDef {
    Vec2 from;
    Vec2 to;
    int floor = 0;  // the trail's sorting order: 1 for a line of the upper floor
};

struct LanesCase {
    const char* name;
    LineDef first;
    LineDef second;
    bool shared;  // the middle of each line keeps a lane of half the width
};

void PrintTo(const LanesCase& c, std::ostream* os) { *os << c.name; }

class Lanes : public ::testing::TestWithParam<LanesCase> {};

TEST_P(Lanes, GoWhereLinesShareAStretch) {
    const LanesCase& c = GetParam();
    Engine engine({});
    std::vector<AnimatedTrail*> trails;
    engine.RegisterScene("Board", [&](Scene& scene) {
        for (const char* name : {"First", "Second"}) trails.push_back(&scene.CreateObject(name).AddComponent<AnimatedTrail>());
    });
    engine.SetActiveScene(*engine.LoadSceneNow("Board"));
    const std::vector<Vec3> first = Straight(c.first.from, c.first.to);
    const std::vector<Vec3> second = Straight(c.second.from, c.second.to);
    for (AnimatedTrail* t : trails) t->minDistance = 0.03f;
    trails[0]->sortingOrder = c.first.floor;
    trails[1]->sortingOrder = c.second.floor;
    // Both run at once, a point a frame each, as the camera feeds them.
    TrackLanes lanes;
    for (size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
        if (i < first.size()) trails[0]->AddPoint(first[i], 0.0f);
        if (i < second.size()) trails[1]->AddPoint(second[i], 0.0f);
        lanes.Update(trails);
    }
    ASSERT_EQ(trails[0]->PointCount(), first.size());
    ASSERT_EQ(trails[1]->PointCount(), second.size());
    const TrailLane a = trails[0]->Lanes()[first.size() / 2];
    const TrailLane b = trails[1]->Lanes()[second.size() / 2];
    if (!c.shared) {
        EXPECT_FALSE(trails[0]->Shared());
        EXPECT_FALSE(trails[1]->Shared());
        return;
    }
    EXPECT_EQ(a.width, 0.5f);
    EXPECT_EQ(b.width, 0.5f);
    // Across the track in the world, to the right of each line's own way: the two lanes lie
    // on opposite sides of the track's middle.
    auto across = [](const LineDef& d, const TrailLane& l) {
        const Vec2 dir = (d.to - d.from) * (1.0f / Length(d.to - d.from));
        return Vec2{dir.y, -dir.x} * l.centre;
    };
    EXPECT_LT(Dot(across(c.first, a), across(c.second, b)), 0.0f);
    EXPECT_NEAR(Length(across(c.first, a)), 0.25f, 1e-5f);
    if (c.second.floor > c.first.floor) {
        // Without a loop to be outside of, the outside is on the right of the outermost line.
        EXPECT_EQ(b.centre, 0.25f) << "the upper floor's line takes the outer lane";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trails, Lanes,
    ::testing::Values(LanesCase{"OppositeWaysAlongOneStretch", {{-1.0f, 0.0f}, {1.0f, 0.0f}}, {{1.0f, 0.0f}, {-1.0f, 0.0f}}, true},
                      LanesCase{"OneBehindTheOther", {{-1.0f, 0.0f}, {1.0f, 0.0f}}, {{-1.6f, 0.0f}, {0.8f, 0.0f}}, true},
                      LanesCase{"UpperFloorOverTheGround", {{-1.0f, 0.0f}, {1.0f, 0.0f}}, {{-1.0f, 0.01f}, {1.0f, 0.01f}, 1}, true},
                      LanesCase{"TheTwoLinesOfOneDot", {{0.0f, 0.0f}, {1.0f, 0.0f}}, {{0.0f, 0.0f}, {-1.0f, 0.0f}}, false},
                      LanesCase{"ACrossing", {{-1.0f, 0.0f}, {1.0f, 0.0f}}, {{0.0f, -1.0f}, {0.0f, 1.0f}}, false},
                      LanesCase{"ANeighbouringTrack", {{-1.0f, 0.0f}, {1.0f, 0.0f}}, {{-1.0f, 0.12f}, {1.0f, 0.12f}}, false}),
    [](const ::testing::TestParamInfo<LanesCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace lt
