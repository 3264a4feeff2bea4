// The accessibility checks find what they are for: a planted low-contrast text, a control too
// small to tap, two controls on top of each other, a text cut off or over another and a fast
// flash each fail their check,
// while the same frame with them mended passes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/a11y/checks.h"

namespace lt::a11y {
namespace {

// A frame of one colour, with rectangles painted on it.
struct Frame {
    Picture picture;
    Frame(int w, int h, Rgb ground) {
        picture.width = w;
        picture.height = h;
        picture.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
        Fill(0, 0, w, h, ground);
    }
    void Fill(int x0, int y0, int w, int h, Rgb c) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 4];
                p[0] = static_cast<uint8_t>(c.r);
                p[1] = static_cast<uint8_t>(c.g);
                p[2] = static_cast<uint8_t>(c.b);
            }
        }
    }
    // Glyph-like strokes of the ink across a text's box: a quarter of its pixels.
    void Strokes(int x0, int y0, int w, int h, Rgb ink) {
        for (int x = x0; x < x0 + w; x += 4) Fill(x, y0, 1, h, ink);
    }
};

nlohmann::json Text(const std::string& name, std::vector<double> rect, Rgb ink, double size = 46.0, bool bold = false) {
    return {{"name", name},
            {"text", name},
            {"rect", rect},
            {"size", size},
            {"bold", bold},
            {"color", {ink.r, ink.g, ink.b, 255}}};
}

nlohmann::json Button(const std::string& name, std::vector<double> rect) {
    return {{"name", name}, {"label", ""}, {"rect", rect}, {"interactable", true}, {"visible", true}};
}

TEST(AccessibilityColours, LuminanceAndContrastAreTheGuidelinesOwn) {
    EXPECT_NEAR(Contrast({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(Contrast({119, 119, 119}, {255, 255, 255}), 4.48, 0.01);  // the grey that just misses 4.5
    EXPECT_NEAR(Luminance({255, 0, 0}), 0.2126, 1e-9);
}

TEST(AccessibilityColours, SimulatedVisionLosesTheRightDifference) {
    const Rgb red{200, 40, 40};
    const Rgb green{40, 160, 40};
    // Red and green, far apart to most eyes, come close for protanopia and deuteranopia.
    EXPECT_GT(std::fabs(Simulate(red, Vision::Tritanopia).r - Simulate(green, Vision::Tritanopia).r), 100.0);
    EXPECT_LT(std::fabs(Simulate(red, Vision::Deuteranopia).g - Simulate(green, Vision::Deuteranopia).g), 60.0);
    const Rgb grey = Simulate(red, Vision::Greyscale);
    EXPECT_DOUBLE_EQ(grey.r, grey.g);
    EXPECT_NEAR(Luminance(grey), Luminance(red), 1e-6);
}

// A 1080 x 1920 logical screen drawn at 540 x 960: a dark ground, a readable text, a button.
struct PlantedShot {
    Frame frame{540, 960, {30, 40, 50}};
    nlohmann::json shot = {{"screen", {1080, 1920}}, {"buttons", nlohmann::json::array()}, {"texts", nlohmann::json::array()}};

    PlantedShot() {
        frame.Strokes(100, 100, 200, 30, {240, 240, 240});
        shot["texts"].push_back(Text("Readable", {200, 200, 400, 60}, {240, 240, 240}));
        shot["buttons"].push_back(Button("Wide", {100, 1000, 600, 150}));
    }
};

TEST(AccessibilityChecks, APlantedLowContrastTextFailsAndAReadableOnePasses) {
    PlantedShot planted;
    CheckResult before;
    CheckTexts("planted", planted.shot, planted.frame.picture, before);
    EXPECT_TRUE(before.misses.empty());

    // Grey words on the dark ground: about 2 : 1.
    planted.frame.Strokes(100, 300, 200, 30, {90, 100, 110});
    planted.shot["texts"].push_back(Text("Faint", {200, 600, 400, 60}, {90, 100, 110}));
    CheckResult after;
    CheckTexts("planted", planted.shot, planted.frame.picture, after);
    ASSERT_EQ(after.misses.size(), 1u);
    EXPECT_EQ(after.misses[0].element, "Faint");
    EXPECT_LT(after.misses[0].value, 3.0);
    EXPECT_EQ(after.screensPassed, 0);
}

TEST(AccessibilityChecks, LargeBoldTextNeedsOnlyThreeToOne) {
    PlantedShot planted;
    const Rgb ink{130, 140, 150};  // about 3.9 : 1 on the ground
    planted.frame.Strokes(100, 300, 200, 40, ink);
    planted.shot["texts"] = nlohmann::json::array({Text("Title", {200, 600, 400, 80}, ink, 80.0, true)});
    CheckResult large;
    CheckTexts("planted", planted.shot, planted.frame.picture, large);
    EXPECT_TRUE(large.misses.empty());
    planted.shot["texts"][0]["bold"] = false;
    CheckResult regular;
    CheckTexts("planted", planted.shot, planted.frame.picture, regular);
    EXPECT_EQ(regular.misses.size(), 1u);
}

TEST(AccessibilityChecks, TextBehindAPanelOrOnADisabledControlIsExempt) {
    PlantedShot planted;
    planted.frame.Strokes(100, 300, 200, 30, {50, 60, 70});
    nlohmann::json faint = Text("Faint", {200, 600, 400, 60}, {50, 60, 70});
    for (const char* why : {"inactive", "disabled"}) {
        nlohmann::json shot = planted.shot;
        nlohmann::json text = faint;
        text[why] = true;
        shot["texts"].push_back(text);
        CheckResult r;
        CheckTexts("planted", shot, planted.frame.picture, r);
        EXPECT_TRUE(r.misses.empty()) << why;
    }
}

TEST(AccessibilityChecks, ASmallTargetAndOverlappingControlsFail) {
    PlantedShot planted;
    CheckResult before;
    CheckTargets("planted", planted.shot, before);
    EXPECT_TRUE(before.misses.empty());

    planted.shot["buttons"].push_back(Button("Small", {800, 100, 120, 120}));  // 40 CSS px a side
    planted.shot["buttons"].push_back(Button("OnTop", {650, 1050, 200, 200}));  // over "Wide"
    nlohmann::json hidden = Button("Hidden", {800, 400, 50, 50});
    hidden["inactive"] = true;  // behind a card: not a target now
    planted.shot["buttons"].push_back(hidden);
    CheckResult after;
    CheckTargets("planted", planted.shot, after);
    ASSERT_EQ(after.misses.size(), 2u);
    EXPECT_EQ(after.misses[0].element, "Small");
    EXPECT_NEAR(after.misses[0].value, 40.0, 1e-9);
    EXPECT_EQ(after.misses[1].element, "Wide / OnTop");
}

// Texts that do not fit: one cut by the screen's edge, a label out of its control, a text over
// another and one over a control it does not label; what fits, and what lies behind a card, passes.
TEST(AccessibilityChecks, TextCutOffOrOverAnotherFails) {
    PlantedShot planted;
    nlohmann::json label = Text("Wide.Label", {150, 1040, 500, 70}, {240, 240, 240});
    label["of"] = "Wide";
    planted.shot["texts"].push_back(label);
    nlohmann::json behind = Text("Behind", {200, 210, 400, 60}, {240, 240, 240});
    behind["inactive"] = true;  // under a card, over "Readable": not shown now
    planted.shot["texts"].push_back(behind);
    CheckResult before;
    CheckTextFit("planted", planted.shot, before);
    EXPECT_TRUE(before.misses.empty()) << before.misses.front().element << " " << before.misses.front().detail;

    const struct {
        const char* name;
        nlohmann::json text;
        const char* element;
    } cases[] = {
        {"cut by the screen's right edge", Text("Long", {800, 500, 300, 60}, {240, 240, 240}), "Long \"Long\""},
        {"a label out of its control", [] {
             nlohmann::json t = Text("Out", {80, 1020, 700, 70}, {240, 240, 240});
             t["of"] = "Wide";
             return t;
         }(), "Out \"Out\""},
        {"over another text", Text("Over", {500, 230, 300, 60}, {240, 240, 240}), "Readable \"Readable\" / Over \"Over\""},
        {"over a control it does not label", Text("Stray", {300, 1100, 200, 60}, {240, 240, 240}),
         "Stray \"Stray\" / Wide"},
    };
    for (const auto& c : cases) {
        PlantedShot shot;
        shot.shot["texts"].push_back(c.text);
        CheckResult after;
        CheckTextFit("planted", shot.shot, after);
        ASSERT_EQ(after.misses.size(), 1u) << c.name;
        EXPECT_EQ(after.misses[0].element, c.element) << c.name;
        EXPECT_EQ(after.screensPassed, 0) << c.name;
    }
    // A control's own label: clear of its icon passes, over it fails.
    PlantedShot labelled;
    nlohmann::json restart = Button("Restart", {100, 1300, 600, 136});
    restart["label"] = "Restart";
    restart["iconRect"] = {150, 1334, 68, 68};
    restart["labelRect"] = {240, 1332, 400, 72};
    labelled.shot["buttons"].push_back(restart);
    CheckResult clear;
    CheckTextFit("planted", labelled.shot, clear);
    EXPECT_TRUE(clear.misses.empty());
    labelled.shot["buttons"].back()["labelRect"] = {200, 1332, 400, 72};
    CheckResult overIcon;
    CheckTextFit("planted", labelled.shot, overIcon);
    ASSERT_EQ(overIcon.misses.size(), 1u);
    EXPECT_EQ(overIcon.misses[0].element, "Restart \"Restart\"");
    EXPECT_NE(overIcon.misses[0].detail.find("over its icon"), std::string::npos);
}

struct FlashCase {
    const char* name;
    double flashesPerSecond;
    bool passes;
};

class FlashingFrames : public ::testing::TestWithParam<FlashCase> {};

TEST_P(FlashingFrames, MoreThanThreeFlashesInASecondFail) {
    // A third of the screen turns white and dark again at the given rate, shot at 30 frames a second.
    Frame dark{90, 160, {20, 20, 20}};
    Frame light{90, 160, {20, 20, 20}};
    light.Fill(0, 0, 90, 60, {250, 250, 250});
    std::vector<TimedFrame> frames;
    for (int i = 0; i < 60; ++i) {
        const double t = i / 30.0;
        const bool on = std::fmod(t * GetParam().flashesPerSecond, 1.0) < 0.5;
        frames.push_back({t, on ? &light.picture : &dark.picture});
    }
    CheckResult r;
    CheckFlashes("planted", frames, r);
    EXPECT_EQ(r.misses.empty(), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(Rates, FlashingFrames,
                         ::testing::Values(FlashCase{"TwoASecond", 2.0, true}, FlashCase{"ThreeASecond", 3.0, true},
                                           FlashCase{"FiveASecond", 5.0, false}, FlashCase{"SevenASecond", 7.5, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AccessibilityChecks, AFadeIsNoFlash) {
    std::vector<double> times;
    std::vector<double> levels;
    for (int i = 0; i <= 30; ++i) {
        times.push_back(i / 30.0);
        levels.push_back(i / 30.0);  // dark to white once
    }
    EXPECT_EQ(MostFlashesInASecond(times, levels), 0);
}

TEST(AccessibilityChecks, MarksNeedThreeToOneOnTheBoardAndAShapeOrLightnessApart) {
    const Rgb board{78, 110, 130};
    CheckResult marks;
    CheckMarks({{"bright", {255, 208, 100}, 1.0, "spot"}, {"faint path", {255, 255, 255}, 0.27, "path"}}, {board}, marks);
    ASSERT_EQ(marks.misses.size(), 1u);
    EXPECT_EQ(marks.misses[0].element, "faint path");

    // Red and green dots of one shape are one dot to a red-green blind eye; a ring and a cross are not.
    const Mark red{"red", {200, 60, 50}, 1.0, "dot"};
    const Mark green{"green", {70, 140, 60}, 1.0, "dot"};
    CheckResult vision;
    CheckColourVision({{red, green, board}}, vision);
    EXPECT_FALSE(vision.misses.empty());
    CheckResult shaped;
    CheckColourVision({{red, Mark{"green cross", green.color, 1.0, "cross"}, board}}, shaped);
    EXPECT_TRUE(shaped.misses.empty());
}

TEST(AccessibilityChecks, SpotsTooCloseOrTooSmallAreListedAndStackedOnesAreNot) {
    CheckResult r;
    CheckSpots("planted", {{"A", 0, 0, 96, 96, false}, {"B", 60, 0, 96, 96, false}, {"C", 300, 0, 60, 60, false},
                           {"Low", 600, 0, 96, 96, false}, {"High", 600, 0, 96, 96, true}},
               r);
    ASSERT_EQ(r.misses.size(), 2u);
    EXPECT_EQ(r.misses[0].element, "A / B");
    EXPECT_EQ(r.misses[1].element, "C");
}

}  // namespace
}  // namespace lt::a11y
