// The screen of any phone: the logical screen a picture or window of each shape is laid out
// on, where the design column and its bands sit on it, and the command line's taps checked
// against the screen that --size lays out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/looptrail_args.h"
#include "app/offscreen.h"
#include "platform/screen_fit.h"

namespace lt {
namespace {

using ordered_json = nlohmann::ordered_json;

struct ShapeCase {
    const char* name;
    Vec2 output;
    Vec2 logical;
    float scale;
};

std::string ShapeName(const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; }

class LogicalScreen : public testing::TestWithParam<ShapeCase> {};

TEST_P(LogicalScreen, KeepsTheShorterSideAt1080AndFitsTheColumn) {
    const ShapeCase& c = GetParam();
    const Vec2 logical = LogicalScreenFor(c.output);
    EXPECT_FLOAT_EQ(logical.x, c.logical.x);
    EXPECT_FLOAT_EQ(logical.y, c.logical.y);
    EXPECT_NEAR(ScreenFit(logical).Scale(), c.scale, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LogicalScreen,
    testing::Values(ShapeCase{"Phone9By16", {540, 960}, {1080, 1920}, 1.0f},
                    ShapeCase{"Phone412x915", {412, 915}, {1080, 2399}, 1.0f},
                    ShapeCase{"Phone9By20", {1080, 2400}, {1080, 2400}, 1.0f},
                    ShapeCase{"TallestPhone9By22", {900, 2200}, {1080, 2640}, 1.0f},
                    ShapeCase{"TallerThan9By22IsCapped", {500, 2000}, {1080, 2640}, 1.0f},
                    ShapeCase{"Tablet3By4", {1536, 2048}, {1080, 1440}, 0.75f},
                    ShapeCase{"Window16By9", {1920, 1080}, {1920, 1080}, 0.5625f},
                    ShapeCase{"WiderThan16By9IsCapped", {3000, 1000}, {1920, 1080}, 0.5625f}),
    ShapeName);

TEST(ScreenFitTest, TheBandsMoveToTheEdgesInsideTheInsets) {
    const ScreenFit tall({1080.0f, 2400.0f});
    EXPECT_FLOAT_EQ(tall.TopShift(), 240.0f);
    EXPECT_FLOAT_EQ(tall.BottomShift(), 240.0f);
    const ScreenFit notched({1080.0f, 2400.0f}, {110.0f, 70.0f});
    EXPECT_FLOAT_EQ(notched.Scale(), 1.0f);
    EXPECT_FLOAT_EQ(notched.TopShift(), 130.0f);
    EXPECT_FLOAT_EQ(notched.BottomShift(), 170.0f);
    // Insets that leave less than the column's height shrink the column to fit between them.
    const ScreenFit cramped({1080.0f, 1920.0f}, {60.0f, 60.0f});
    EXPECT_NEAR(cramped.Scale(), 1800.0f / 1920.0f, 1e-5f);
    EXPECT_NEAR(cramped.TopShift(), 0.0f, 1e-3f);
}

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    bool accepted;
};

std::string ArgsName(const testing::TestParamInfo<ArgsCase>& info) { return info.param.name; }

class ScreenPoints : public testing::TestWithParam<ArgsCase> {};

TEST_P(ScreenPoints, AreCheckedAgainstTheScreenTheSizeLaysOut) {
    std::vector<std::string> args = {"--offscreen", "--until", "1"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    LooptrailArgs parsed;
    std::string error;
    EXPECT_EQ(ParseLooptrailArgs(args, parsed, error), GetParam().accepted) << error;
    if (!GetParam().accepted) {
        EXPECT_NE(error.find("must be a point of the screen"), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScreenPoints,
    testing::Values(ArgsCase{"LowTapOnATallPhone", {"--size", "1080x2400", "--tap", "0.5:540,2350"}, true},
                    ArgsCase{"TheSameTapBelowA9By16Screen", {"--tap", "0.5:540,2350"}, false},
                    ArgsCase{"SizeAfterTheTap", {"--tap", "0.5:540,2350", "--size", "1080x2400"}, true},
                    ArgsCase{"WideTapOnAWindow", {"--size", "1920x1080", "--tap", "0.5:1800,500"}, true},
                    ArgsCase{"BelowAWindow", {"--size", "1920x1080", "--tap", "0.5:900,1500"}, false},
                    ArgsCase{"DragOffATablet", {"--size", "1536x2048", "--drag", "1:500,500:2:500,1500"}, false},
                    ArgsCase{"WheelOnATallPhone", {"--size", "412x915", "--wheel", "1:500,2300:2"}, true}),
    ArgsName);

TEST(ScreenPoints, SafeAreaNeedsTwoInsetsInRange) {
    for (const char* bad : {"100", "100,-1", "500,0", "a,b"}) {
        LooptrailArgs parsed;
        std::string error;
        EXPECT_FALSE(ParseLooptrailArgs({"--offscreen", "--until", "1", "--safe-area", bad}, parsed, error)) << bad;
    }
}

// The level menu's header keeps to the top edge, under a notch, and its page arrows to the
// bottom edge, above a home bar, on a 9:20 phone.
TEST(ScreenFitTest, TheLevelMenuKeepsItsBandsToTheEdges) {
    LooptrailArgs parsed;
    std::string error;
    ASSERT_TRUE(ParseLooptrailArgs({"--offscreen", "--size", "1080x2400", "--safe-area", "110,70", "--press", "1:Start",
                                    "--shot", "7:menu.png", "--until", "7.2"},
                                   parsed, error))
        << error;
    const OffscreenResult r = RunOffscreen(parsed.offscreen, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    ASSERT_EQ(r.report["shots"].size(), 1u);
    auto rectOf = [&](const std::string& name) {
        for (const ordered_json& b : r.report["shots"][0]["buttons"]) {
            if (b["name"] == name) return b["rect"];
        }
        ADD_FAILURE() << name << " is not on the screen";
        return ordered_json::array({0, 0, 0, 0});
    };
    // Back: 140 across, its centre 110 below the band's top (960 − 850), the band 110 down.
    EXPECT_NEAR(rectOf("Back")[1].get<double>(), 110.0 + 110.0 - 70.0, 0.5);
    // The arrows: 136 across (a least target), their centre 128 above the column's bottom, the bottom 70 up.
    const ordered_json next = rectOf("NextPage");
    EXPECT_NEAR(next[1].get<double>() + next[3].get<double>(), 2400.0 - 70.0 - (960.0 - 832.0) + 68.0, 0.5);
}

}  // namespace
}  // namespace lt
