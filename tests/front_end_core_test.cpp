// The front ends' one core: the pointer tracker that makes one game pointer of the mice,
// fingers and pens a front end reports, the layout of text of several lines that every
// canvas with a line renderer shares, and the frame driver every front end runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/frame_driver.h"
#include "platform/pointer_tracker.h"
#include "platform/recording_canvas.h"
#include "platform/text_layout.h"
#include "platform/widgets.h"

namespace lt {
namespace {

// ---- the pointer tracker ----

enum class Act { Down, Move, Up, Wheel, WheelHere, EndFrame };

// The id and the touch flag together name a pointer. The place is not used by Wheel and EndFrame,
// and the notches only matter to the two wheel acts.
struct Event {
    Act act;
    int id = 0;
    bool touch = false;
    Vec2 at;
    float notches = 0.0f;
};

Event Mouse(Act act, Vec2 at) { return {act, 0, false, at}; }
Event Finger(Act act, int id, Vec2 at) { return {act, id, true, at}; }

// The state expected in Input after the last event; what it was in between is not checked.
struct PointerCase {
    const char* name;
    std::vector<Event> events;
    bool held;
    Vec2 position;
    int touchCount;
    float wheel = 0.0f;
};

TEST(PointerTrackerTest, TheFirstPointerDownIsTheGamesPointer) {
    // The first pointer down owns the game's pointer until it lifts. A second finger is only
    // counted, and it does not take over when the first one goes. A mouse held alone counts as one
    // touch, and a finger joining it leaves the count at 1. In the case of bad notches the
    // infinite turn carries the place (5, 5), yet the pointer stays at its default, so such an
    // event is dropped whole, place included.
    const std::vector<PointerCase> cases = {
        {"a mouse hovering moves the pointer", {Mouse(Act::Move, {10, 20}), Mouse(Act::Move, {30, 40})}, false,
         {30, 40}, 0},
        {"a mouse drags", {Mouse(Act::Down, {10, 20}), Mouse(Act::Move, {30, 40})}, true, {30, 40}, 1},
        {"a mouse lifted where it was let go",
         {Mouse(Act::Down, {10, 20}), Mouse(Act::Move, {30, 40}), Mouse(Act::Up, {35, 45})}, false, {35, 45}, 0},
        {"a second finger does not move the first one's pointer",
         {Finger(Act::Down, 1, {10, 20}), Finger(Act::Down, 2, {500, 500}), Finger(Act::Move, 2, {600, 600})}, true,
         {10, 20}, 2},
        {"a second finger lifted leaves the first one held",
         {Finger(Act::Down, 1, {10, 20}), Finger(Act::Down, 2, {500, 500}), Finger(Act::Up, 2, {600, 600})}, true,
         {10, 20}, 1},
        {"the first finger lifted releases, the other still counts",
         {Finger(Act::Down, 1, {10, 20}), Finger(Act::Down, 2, {500, 500}), Finger(Act::Up, 1, {15, 25})}, false,
         {15, 25}, 1},
        {"a finger down while the mouse holds counts but does not press",
         {Mouse(Act::Down, {10, 20}), Finger(Act::Down, 4, {700, 700})}, true, {10, 20}, 1},
        {"the mouse hovering does not move a finger's pointer",
         {Finger(Act::Down, 1, {10, 20}), Mouse(Act::Move, {300, 300})}, true, {10, 20}, 1},
        {"a pointer never down lifted changes nothing", {Finger(Act::Down, 1, {10, 20}), Finger(Act::Up, 9, {99, 99})},
         true, {10, 20}, 1},
        {"a finger and a mouse of the same number are two pointers",
         {Finger(Act::Down, 0, {10, 20}), Mouse(Act::Up, {50, 50})}, true, {10, 20}, 1},
        {"the wheel turns where it is when nothing is held",
         {Mouse(Act::Move, {10, 20}), {Act::WheelHere, 0, false, {40, 50}, 2.0f}}, false, {40, 50}, 0, 2.0f},
        {"the wheel leaves a held pointer where it is",
         {Mouse(Act::Down, {10, 20}), {Act::WheelHere, 0, false, {40, 50}, -1.0f}}, true, {10, 20}, 1, -1.0f},
        {"a wheel without a place turns at the pointer",
         {Mouse(Act::Move, {10, 20}), {Act::Wheel, 0, false, {}, 1.5f}}, false, {10, 20}, 0, 1.5f},
        {"notches that are not a number are left out",
         {{Act::Wheel, 0, false, {}, 1.0f}, {Act::Wheel, 0, false, {}, std::numeric_limits<float>::quiet_NaN()},
          {Act::WheelHere, 0, false, {5, 5}, std::numeric_limits<float>::infinity()}},
         false, {}, 0, 1.0f},
        {"a pointer down again after a frame presses again",
         {Mouse(Act::Down, {10, 20}), Mouse(Act::Up, {10, 20}), {Act::EndFrame, 0, false, {}, 0.0f}, Mouse(Act::Down, {70, 80})}, true,
         {70, 80}, 1},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerTracker tracker;
        Input input;
        for (const Event& e : c.events) {
            // The touch flag is part of the identity: without it, lifting mouse 0 would release
            // finger 0.
            const PointerTracker::Id id{e.id, e.touch};
            switch (e.act) {
                case Act::Down: tracker.Down(input, id, e.at); break;
                case Act::Move: tracker.Move(input, id, e.at); break;
                case Act::Up: tracker.Up(input, id, e.at); break;
                case Act::Wheel: tracker.Wheel(input, e.notches); break;
                case Act::WheelHere: tracker.Wheel(input, e.notches, e.at); break;
                // The end of a frame is told to Input directly; the tracker has no part in it and
                // keeps which pointers are down.
                case Act::EndFrame: input.EndFrame(); break;
            }
        }
        EXPECT_EQ(input.pointerHeld, c.held);
        EXPECT_EQ(input.pointerPosition.x, c.position.x);
        EXPECT_EQ(input.pointerPosition.y, c.position.y);
        EXPECT_EQ(input.touchCount, c.touchCount);
        EXPECT_EQ(input.wheel, c.wheel);
    }
}

// A quick tap can begin and end between two steps of the engine. Both flags therefore have to
// stand together until the frame ends; if the release took back the press, the game would miss the
// tap.
TEST(PointerTrackerTest, APressAndItsReleaseInOneFrameAreBothSeen) {
    PointerTracker tracker;
    Input input;
    tracker.Down(input, {3, true}, {1, 2});
    tracker.Up(input, {3, true}, {1, 2});
    EXPECT_TRUE(input.pointerDown);
    EXPECT_TRUE(input.pointerUp);
    EXPECT_FALSE(tracker.HasPrimary());
    EXPECT_EQ(tracker.FingersDown(), 0);
}

// ---- the text layout ----

// A face of fixed-width letters: 10 output pixels a byte at size 20, scaling with the size.
class FixedFace : public LineFace {
public:
    struct Drawn {
        std::string line;
        int width;
        Vec2 topLeft;
    };
    // The size is noted even when the face is refused, and the call fails only for bold with
    // boldToo off. The measures below all follow from the size opened last.
    bool OpenFace(FontWeight weight, int pixels) override {
        opened.push_back(pixels);
        pixels_ = pixels;
        return weight == FontWeight::Regular || boldToo;
    }
    int FaceLineHeight() const override { return pixels_ + pixels_ / 5; }
    // The step between lines (1.5 times the size) differs from the height of a line (1.2 times),
    // so a layout that mixed them up would give a wrong box. At 40 px they are 60 and 48.
    int FaceLineSkip() const override { return pixels_ + pixels_ / 2; }
    // The product is taken before the halving, so 4 bytes at 40 px give 160 / 2 = 80.
    int LineWidth(std::string_view line) override { return static_cast<int>(line.size()) * pixels_ / 2; }
    void DrawFaceLine(std::string_view line, int width, Vec2 topLeft, float scale, Color color) override {
        (void)scale;
        (void)color;
        // Scale and colour are left out of the record, as no test looks at them; the width is the
        // one the layout passed in.
        drawn.push_back({std::string(line), width, topLeft});
    }

    bool boldToo = true;
    std::vector<int> opened;
    std::vector<Drawn> drawn;

private:
    // Zero until a face is opened, so measuring before OpenFace would give nothing but zeros.
    int pixels_ = 0;
};

TEST(TextLayoutTest, TheBoxHoldsTheWidestLineAndEveryLineHeight) {
    FixedFace face;
    // Two output pixels a unit: the font is taken at 40 px.
    const Affine2 twice = Affine2::Scale(2.0f, 2.0f);
    // The newline at the end opens a third, empty line that adds to the height. The last argument
    // is the largest font size in output pixels, far above the 40 used here.
    const Vec2 box = TextLayout::Measure(face, "abcd\nab\n", 20.0f, FontWeight::Regular, twice, 1024);
    ASSERT_EQ(face.opened, std::vector<int>{40});
    // Widest line 4 x 20 px; three lines: two skips of 60 px and one line of 48 px.
    EXPECT_FLOAT_EQ(box.x, 80.0f / 2.0f);
    // The font is measured in output pixels and the box is given in the caller's units, hence the
    // division by the scale: 168 px become 84 units.
    EXPECT_FLOAT_EQ(box.y, (2 * 60 + 48) / 2.0f);
}

TEST(TextLayoutTest, LinesAreSetWithinTheBoxByTheAlignmentAndEmptyOnesAreNotDrawn) {
    FixedFace face;
    // The empty middle line is not drawn but keeps its place, so "ab" sits two skips of 30 below
    // the first line.
    TextLayout::Draw(face, "abcd\n\nab", {100.0f, 200.0f}, 20.0f, {AlignX::Right, AlignY::Bottom}, Color{},
                     FontWeight::Regular, Affine2{}, 1024);
    ASSERT_EQ(face.drawn.size(), 2u);
    // Box 40 x (2 x 30 + 24); its bottom right on the anchor.
    EXPECT_EQ(face.drawn[0].line, "abcd");
    // The box is 40 wide and ends at 100, so the widest line starts at 60. The line of 20 starts
    // at 80, because each line is aligned within the box by its own width.
    EXPECT_FLOAT_EQ(face.drawn[0].topLeft.x, 60.0f);
    EXPECT_FLOAT_EQ(face.drawn[0].topLeft.y, 200.0f - 84.0f);
    EXPECT_EQ(face.drawn[1].line, "ab");
    EXPECT_EQ(face.drawn[1].width, 20);
    EXPECT_FLOAT_EQ(face.drawn[1].topLeft.x, 80.0f);
    EXPECT_FLOAT_EQ(face.drawn[1].topLeft.y, 200.0f - 84.0f + 60.0f);
}

TEST(TextLayoutTest, NothingIsLaidOutThatCouldNotBeDrawn) {
    struct Case {
        const char* name;
        std::string text;
        float size;
        Affine2 transform;
        FontWeight weight;
    };
    // Every ordered comparison with this value is false, so a test for a size of zero or less
    // would not catch it by itself.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"no text", "", 20.0f, Affine2{}, FontWeight::Regular},
        {"a size of nothing", "a", 0.0f, Affine2{}, FontWeight::Regular},
        {"a size that is not a number", "a", nan, Affine2{}, FontWeight::Regular},
        {"a transform that flattens", "a", 20.0f, Affine2::Scale(0.0f, 0.0f), FontWeight::Regular},
        {"a face that cannot be opened", "a", 20.0f, Affine2{}, FontWeight::Bold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedFace face;
        // Bold is refused in every case, but only the last one asks for it; the others must fail
        // for their own reason.
        face.boldToo = false;
        const Vec2 box = TextLayout::Measure(face, c.text, c.size, c.weight, c.transform, 1024);
        EXPECT_EQ(box.x, 0.0f);
        EXPECT_EQ(box.y, 0.0f);
        // Measuring and drawing are checked on the same input, so the two cannot disagree about
        // what counts as nothing.
        TextLayout::Draw(face, c.text, {}, c.size, {}, Color{}, c.weight, c.transform, 1024);
        EXPECT_TRUE(face.drawn.empty());
    }
}

TEST(TextLayoutTest, TheFontSizeIsCappedOnTheOutput) {
    FixedFace face;
    // 300 units at a scale of 8 would ask for 2400 px; the limit passed in brings it down to 1024.
    TextLayout::Measure(face, "a", 300.0f, FontWeight::Regular, Affine2::Scale(8.0f, 8.0f), 1024);
    EXPECT_EQ(face.opened, std::vector<int>{1024});
}

// ---- the frame driver ----

class CountingScreen : public FrameScreen {
public:
    Canvas& ScreenCanvas() override { return canvas; }
    // The flag stays up until the test lowers it, and as long as it is up every frame is drawn.
    bool OutputResized() const override { return resized; }
    void BeginFrame() override {
        // Emptied at the start of each drawn frame, so a search for a text sees only the latest
        // picture.
        canvas.Reset();
        ++begun;
    }
    void EndFrame() override { ++ended; }

    RecordingCanvas canvas;
    bool resized = false;
    int begun = 0;
    int ended = 0;
};

// A screen of one text, and the taps the app puts in before each step.
class TextApp : public FrontEndApp {
public:
    TextApp() : engine({}) {
        // The builder captures this object and stores a pointer into the scene, so the app has to
        // stay where it was made.
        engine.RegisterScene("Test", [this](Scene& scene) {
            GameObject& ui = scene.CreateObject("Label");
            ui.AddComponent<Panel>();
            text = &ui.AddComponent<Text>();
            text->text = "still";
        });
        // Loading in the constructor runs the builder at once, so the text pointer is set before a
        // test uses it.
        engine.SetActiveScene(*engine.LoadSceneNow("Test"));
    }
    Engine& CurrentEngine() override { return engine; }
    bool FixedSteps() const override { return fixed; }
    void BeforeStep(Engine& e, float dt) override {
        // Keeps the step after the driver has bounded it, which is how the test below sees the
        // bounds.
        steps.push_back(dt);
        (void)e;
    }

    Engine engine;
    Text* text = nullptr;
    bool fixed = false;
    std::vector<float> steps;
};

TEST(FrameDriverTest, AScreenAtRestIsNeitherDrawnNorPresented) {
    TextApp app;
    CountingScreen screen;
    FrameDriver driver({});
    EXPECT_TRUE(driver.Frame(app, 1.0 / 30.0, screen));
    EXPECT_FALSE(driver.Frame(app, 1.0 / 30.0, screen));
    app.text->text = "moved";
    EXPECT_TRUE(driver.Frame(app, 1.0 / 30.0, screen));
    EXPECT_FALSE(driver.Frame(app, 1.0 / 30.0, screen));
    screen.resized = true;
    EXPECT_TRUE(driver.Frame(app, 1.0 / 30.0, screen)) << "a resized output is drawn again";
    // Lowered before Invalidate, so that the next drawing can only come from the invalidation.
    screen.resized = false;
    driver.Invalidate();
    EXPECT_TRUE(driver.Frame(app, 1.0 / 30.0, screen)) << "a screen that lost its picture is drawn again";
    // Drawn were the first frame, the moved text, the resized output and the invalidated picture;
    // the two frames at rest neither began nor ended one.
    EXPECT_EQ(screen.begun, 4);
    EXPECT_EQ(screen.ended, 4);
    EXPECT_EQ(driver.FramesDrawn(), 4);
    EXPECT_NE(screen.canvas.FindText("moved"), nullptr);
}

TEST(FrameDriverTest, EachFrameStepsByTheClockWithinItsBoundsOrByTheFixedStep) {
    struct Case {
        const char* name;
        bool fixed;
        double elapsed;
        float step;
    };
    // Measured time is held between 0.001 and 0.1 seconds: a stall of 5 seconds steps by 0.1, and
    // a clock standing still or running backwards steps by 0.001, so game time always moves
    // forward. With fixed steps the elapsed time is ignored and each frame is a sixtieth.
    const std::vector<Case> cases = {
        {"a frame at 30 a second", false, 1.0 / 30.0, static_cast<float>(1.0 / 30.0)},
        {"a long stall counts as one slow frame", false, 5.0, 0.1f},
        {"two frames in one instant", false, 0.0, 0.001f},
        {"a clock that went back", false, -1.0, 0.001f},
        {"fixed steps whatever the clock says", true, 5.0, 1.0f / 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextApp app;
        app.fixed = c.fixed;
        CountingScreen screen;
        FrameDriver driver({});
        // Taken after the scene is loaded, so only the driver's own step is in the difference.
        const double before = app.engine.GetTime().time;
        driver.Frame(app, c.elapsed, screen);
        // Exactly one step a frame: a long stall is not made up for by several.
        ASSERT_EQ(app.steps.size(), 1u);
        EXPECT_FLOAT_EQ(app.steps[0], c.step);
        EXPECT_NEAR(app.engine.GetTime().time - before, c.step, 1e-6);
    }
}

}  // namespace
}  // namespace lt
