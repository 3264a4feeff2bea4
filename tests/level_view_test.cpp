// The fitted view: every shipped level, turned to each of the eight angles and mirrored, shows
// every spot whole inside the play area between the interface bands, at one camera size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sim.h"
#include "levels/level_dir.h"
#include "levels/level_view.h"

namespace lt {
namespace {

std::vector<std::string> ShippedLevels() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(DefaultLevelDir())) {
        if (entry.path().extension() == ".json") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The fit is tight: at the fitted size every item stays inside at all sixteen views, and the
// farthest one touches the play area's edge in one of them.
TEST(LevelView, TheFittedSizeIsTheSmallestThatHoldsTheShapeAtEveryView) {
    struct Case {
        const char* what;
        std::vector<ShapeItem> items;
        const char* farthest;
    };
    const Case cases[] = {
        {"along an axis", {{"a", {3.0f, 0.0f}, 0.25f}, {"b", {0.0f, -2.0f}, 0.25f}}, "a"},
        {"on a diagonal, which a turn of 45° lays flat", {{"a", {3.0f, 0.0f}, 0.1f}, {"b", {2.4f, 2.4f}, 0.1f}}, "b"},
        {"off-centre", {{"a", {-1.0f, 3.2f}, 0.2f}, {"b", {2.0f, -1.0f}, 0.2f}}, "a"},
    };
    for (const Case& c : cases) {
        const ViewFit fit = FitView(c.items, 1.0f);
        EXPECT_EQ(fit.farthest, c.farthest) << c.what;
        const float pixelsPerUnit = kLogicalScreen.y * 0.5f / fit.size;
        float slack = 1e9f;
        for (int turn = 0; turn < 360; turn += 45) {
            for (const bool mirror : {false, true}) {
                for (const ShapeItem& item : c.items) {
                    const Vec2 p = WorldToScreen(item.position, static_cast<float>(turn), mirror, fit.size);
                    const float r = item.radius * pixelsPerUnit;
                    const float dx = kPlayHalfWidth - (std::fabs(p.x - kLogicalScreen.x * 0.5f) + r);
                    const float dy = kPlayHalfHeight - (std::fabs(p.y - kLogicalScreen.y * 0.5f) + r);
                    EXPECT_GE(dx, -0.01f) << c.what << " at " << turn;
                    EXPECT_GE(dy, -0.01f) << c.what << " at " << turn;
                    slack = std::min({slack, dx, dy});
                }
            }
        }
        EXPECT_NEAR(slack, 0.0f, 0.05f) << c.what;
    }
    // A small shape keeps the usual scale.
    EXPECT_FLOAT_EQ(FitView({{"a", {1.0f, 1.0f}, 0.25f}}).size, kMinViewSize);
}

TEST(LevelView, EveryShippedSpotStaysInThePlayAreaAtEveryTurnAndMirror) {
    const std::vector<std::string> files = ShippedLevels();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        double size = -1.0;
        for (int turn = 0; turn < 360; turn += 45) {
            for (const bool mirror : {false, true}) {
                SimOptions o;
                o.levelFile = file;
                o.turn = turn;
                o.mirror = mirror;
                o.maxSeconds = 0.1;  // the view is set in the first frame
                const SimResult r = RunSim(o);
                ASSERT_NE(r.exitCode, 3) << r.error;
                const auto& view = r.report["view"];
                const std::string where = file + " at " + std::to_string(turn) + (mirror ? " mirrored" : "");
                EXPECT_EQ(view["turn"], turn) << where;
                EXPECT_EQ(view["mirror"], mirror) << where;
                // One size for every view of a level: nothing jumps between replays.
                if (size < 0.0) size = view["size"].get<double>();
                EXPECT_DOUBLE_EQ(view["size"].get<double>(), size) << where;
                const auto& area = view["playArea"];
                // The whole drawn spot, not only its centre.
                const double radius = kSpotDrawSize * 0.5 * (kLogicalScreen.y * 0.5) / size;
                for (const auto& spot : view["spots"]) {
                    const double x = spot["screen"][0].get<double>(), y = spot["screen"][1].get<double>();
                    const std::string name = where + ": " + spot["name"].get<std::string>();
                    EXPECT_GE(x - radius, area["left"].get<double>() - 0.5) << name;
                    EXPECT_LE(x + radius, area["right"].get<double>() + 0.5) << name;
                    EXPECT_GE(y - radius, area["top"].get<double>() - 0.5) << name;
                    EXPECT_LE(y + radius, area["bottom"].get<double>() + 0.5) << name;
                }
            }
        }
        EXPECT_GE(size, kMinViewSize) << file;
        EXPECT_LE(size, kMaxViewSize) << file;
    }
}

}  // namespace
}  // namespace lt
