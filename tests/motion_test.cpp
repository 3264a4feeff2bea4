// The curves the game's motion is eased with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clips.h"

namespace lt {
namespace {

// One row of the curve table that both Curves tests run through, with the values the curve must
// give a quarter and half of the way along. The EaseOut quarter, 0.578125, is 1 - 0.75^3; the
// EaseIn quarter, 0.015625, is 0.25^3.
struct CurveCase {
    const char* name;
    Curve curve;
    float quarter;  // where it has come to a quarter of the way
    float half;
};

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, RunFromTheFirstKeyToTheSecondWithoutOvershoot) {
    const CurveCase& c = GetParam();
    EXPECT_FLOAT_EQ(Eased(c.curve, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Eased(c.curve, 1.0f), 1.0f);
    EXPECT_NEAR(Eased(c.curve, 0.25f), c.quarter, 1e-4f);
    EXPECT_NEAR(Eased(c.curve, 0.5f), c.half, 1e-4f);
    // Each of the 101 samples is held against the one before it, so a dip fails as well as a value
    // past 1.
    float last = 0.0f;
    for (int i = 0; i <= 100; ++i) {
        const float v = Eased(c.curve, static_cast<float>(i) / 100.0f);
        EXPECT_GE(v, last);
        EXPECT_LE(v, 1.0f);
        last = v;
    }
    // Outside the way between two keys it holds the nearer key.
    EXPECT_FLOAT_EQ(Eased(c.curve, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Eased(c.curve, 2.0f), 1.0f);
}

TEST_P(Curves, ShapeTheWayBetweenTwoKeysOfATrack) {
    const CurveCase& c = GetParam();
    // The curve sits on the second key and shapes the way leading to it. With keys at 1 and 3,
    // time 1.5 is a quarter of the way: for EaseOut, 10 + 20 * 0.578125 = 21.5625.
    const AnimationTrack track{AnimatedProperty::Alpha, {{1.0f, 10.0f}, {3.0f, 30.0f, c.curve}}};
    EXPECT_FLOAT_EQ(Evaluate(track, 0.0f), 10.0f);
    EXPECT_NEAR(Evaluate(track, 1.5f), 10.0f + 20.0f * c.quarter, 1e-3f);
    EXPECT_NEAR(Evaluate(track, 2.0f), 10.0f + 20.0f * c.half, 1e-3f);
    EXPECT_FLOAT_EQ(Evaluate(track, 4.0f), 30.0f);
}

// GoogleTest ends each test's name with this string, so the names must be unique and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Motion, Curves,
                         ::testing::Values(CurveCase{"Linear", Curve::Linear, 0.25f, 0.5f},
                                           CurveCase{"EaseOut", Curve::EaseOut, 0.578125f, 0.875f},
                                           CurveCase{"EaseIn", Curve::EaseIn, 0.015625f, 0.125f},
                                           CurveCase{"EaseInOut", Curve::EaseInOut, 0.0625f, 0.5f}),
                         [](const ::testing::TestParamInfo<CurveCase>& p) { return std::string(p.param.name); });

TEST(Motion, OpensFadingInEasedOutAndACardRisesIntoPlace) {
    const std::vector<AnimationTrack> tracks = OpenTracks(0.2f, 50.0f);
    // Fatal, because tracks[1] is read below.
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].property, AnimatedProperty::Alpha);
    EXPECT_FLOAT_EQ(Evaluate(tracks[0], 0.0f), 0.0f);
    // Half of the 0.2 duration: a linear fade would give 0.5 here, a cubic ease-out 0.875.
    EXPECT_GT(Evaluate(tracks[0], 0.1f), 0.5f) << "quick at first";
    EXPECT_FLOAT_EQ(Evaluate(tracks[0], 0.2f), 1.0f);
    EXPECT_EQ(tracks[1].property, AnimatedProperty::PositionY);
    EXPECT_FLOAT_EQ(Evaluate(tracks[1], 0.0f), -50.0f);
    EXPECT_FLOAT_EQ(Evaluate(tracks[1], 0.2f), 0.0f);
    EXPECT_EQ(OpenTracks().size(), 1u) << "a full-screen shade only fades";
}

}  // namespace
}  // namespace lt
