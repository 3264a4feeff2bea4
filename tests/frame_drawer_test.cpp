// A frame recorded as data replays as it was drawn, and a screen is at rest exactly when
// nothing it draws has changed: whatever moves, fades, grows or is rewritten is drawn, a
// running animation is never taken for rest, and a screen that rests costs no drawing.
#include "platform/frame_drawer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/clips.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/recording_canvas.h"
#include "platform/render.h"
#include "platform/trail.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"

namespace lt {
namespace {

// Two kinds of test share this code. The screen tests build a scene in a Stage and call Frame,
// which steps the engine, asks the drawer whether anything it would draw has changed, and draws
// only then; the result of Frame is what they check. The list tests send DrawEverything into draw
// lists and recording canvases and compare the calls that come out. Pointers into a scene stay
// usable only while its Stage lives, so each test keeps the Stage for its whole run.
constexpr float kFrame = 1.0f / 30.0f;
// One shared value, so that setting a sprite's colour to it a second time is an exact repeat and
// must not count as a change.
const Color kInk{0.1f, 0.1f, 0.1f, 1.0f};

// A small screen of every kind of drawable: a world sprite under a parent, a trail, and an
// interface panel holding an image and a text.
struct Screen {
    // These pointers own nothing. The scene builder in Stage::Build fills them, and the objects
    // belong to the stage's engine.
    Camera* camera = nullptr;
    GameObject* parent = nullptr;
    SpriteRenderer* sprite = nullptr;
    SpriteRenderer* hidden = nullptr;
    AnimatedTrail* trail = nullptr;
    Panel* panel = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
};

// The screen in an engine of its own, drawn as a window draws it.
class Stage {
public:
    Stage() : engine({}) {}

    // The optional extra runs last inside the builder, when every pointer in the Screen is already
    // set, so it can hang more components on the parent or the panel.
    Screen Build(std::function<void(Scene&, Screen&)> extra = nullptr) {
        Screen s;
        engine.RegisterScene("Test", [&s, extra](Scene& scene) {
            GameObject& cam = scene.CreateObject("Main Camera");
            cam.tag = "MainCamera";
            s.camera = &cam.AddComponent<Camera>();
            s.parent = &scene.CreateObject("Parent");
            // The child hangs on the parent's transform, so moving the parent alone shifts the
            // sprite while the child's own local position stays the same.
            GameObject& child = scene.CreateObject("Child", &s.parent->GetTransform());
            s.sprite = &child.AddComponent<SpriteRenderer>();
            s.sprite->shape = ShapeKind::Circle;
            s.sprite->color = kInk;
            GameObject& hidden = scene.CreateObject("Hidden");
            s.hidden = &hidden.AddComponent<SpriteRenderer>();
            hidden.SetActive(false);
            GameObject& line = scene.CreateObject("Line");
            s.trail = &line.AddComponent<AnimatedTrail>();
            // A trail still drawing itself in would differ from frame to frame; with zero seconds
            // a segment the screen can rest from its second frame.
            s.trail->secondsPerSegment = 0.0f;
            s.trail->AddPoint({-1.0f, 0.0f, 0.0f}, 0.0f);
            s.trail->AddPoint({0.0f, 1.0f, 0.0f}, 0.0f);
            GameObject& ui = scene.CreateObject("Panel");
            s.panel = &ui.AddComponent<Panel>();
            GameObject& bar = scene.CreateObject("Bar", &ui.GetTransform());
            s.image = &bar.AddComponent<Image>();
            s.image->fillMethod = FillMethod::Horizontal;
            s.image->fillAmount = 0.5f;
            s.image->color = kInk;
            GameObject& label = scene.CreateObject("Label", &ui.GetTransform());
            s.text = &label.AddComponent<Text>();
            s.text->text = "60%";
            s.text->color = kInk;
            if (extra) extra(scene, s);
        });
        // Loading runs the builder, which writes into the local Screen through a reference, so it
        // has to come before the return.
        Scene* scene = engine.LoadSceneNow("Test");
        engine.SetActiveScene(*scene);
        return s;
    }

    // One frame as the window does it: step, then draw only when the screen must be drawn.
    bool Frame() {
        // The step comes before the question to the drawer, so that whatever an animation or a
        // script moved in this step is part of the comparison.
        engine.Step(kFrame);
        const bool draw = drawer.Prepare(engine, canvas);
        if (draw) {
            // The canvas records every call it gets, so it is emptied first and holds one frame
            // only. At rest it is left alone and still holds the last frame drawn.
            canvas.Reset();
            drawer.Draw(canvas);
        }
        return draw;
    }

    Engine engine;
    RecordingCanvas canvas;
    FrameDrawer drawer;
};

// Each case gets a stage of its own, so no change carries over into the next. Four frames follow:
// the first is drawn, the second rests, the third shows whether the change counted, and the fourth
// must rest again.
TEST(FrameDrawerTest, AScreenRestsUntilSomethingItDrawsChanges) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> change;
        bool seen;
    };
    // Small changes count too: a shift of 0.01, an alpha of 0.99 and a fill going from 0.5 to 0.51
    // must each cause a drawing. Assigning an equal value or moving an inactive object must not,
    // so the comparison is of what is drawn, not of what was touched.
    const std::vector<Case> cases = {
        {"nothing", [](Screen&) {}, false},
        {"a colour set to what it was", [](Screen& s) { s.sprite->color = kInk; }, false},
        {"a hidden object moves", [](Screen& s) { s.hidden->GetTransform().localPosition.x += 1.0f; }, false},
        {"a sprite's colour", [](Screen& s) { s.sprite->color = kInk.WithAlpha(0.5f); }, true},
        {"its parent moves", [](Screen& s) { s.parent->GetTransform().localPosition.x += 0.01f; }, true},
        {"the camera turns", [](Screen& s) { s.camera->GetTransform().localRotation = 45.0f; }, true},
        {"the camera mirrors", [](Screen& s) { s.camera->mirrored = true; }, true},
        {"the background", [](Screen& s) { s.camera->background = kInk; }, true},
        {"a trail grows", [](Screen& s) { s.trail->AddPoint({1.0f, 1.0f, 0.0f}, 0.0f); }, true},
        {"a text is rewritten", [](Screen& s) { s.text->text = "61%"; }, true},
        {"a panel fades", [](Screen& s) { s.panel->alpha = 0.99f; }, true},
        {"a bar fills", [](Screen& s) { s.image->fillAmount = 0.51f; }, true},
        {"an object is hidden", [](Screen& s) { s.sprite->Object().SetActive(false); }, true},
        {"a hidden object shows", [](Screen& s) { s.hidden->Object().SetActive(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        Screen s = stage.Build();
        EXPECT_TRUE(stage.Frame()) << "the first frame is always drawn";
        EXPECT_FALSE(stage.Frame()) << "nothing changed";
        c.change(s);
        EXPECT_EQ(stage.Frame(), c.seen);
        EXPECT_FALSE(stage.Frame()) << "at rest again";
    }
}

TEST(FrameDrawerTest, AnAnimationIsDrawnEveryFrameItRunsAndNoLonger) {
    Stage stage;
    AnimationPlayer* loop = nullptr;
    AnimationPlayer* once = nullptr;
    stage.Build([&](Scene& scene, Screen& parts) {
        loop = &parts.parent->AddComponent<AnimationPlayer>();
        // The scale goes from 1 to 1.35 and back in 1.2 seconds, which is 36 steps of a thirtieth.
        // The peak at 0.6 seconds falls on a step (the 18th), so no two neighbouring frames lie at
        // the same height on either side of it.
        loop->clip = {"pulse", 1.2f, true, {{AnimatedProperty::Scale, {{0.0f, 1.0f}, {0.6f, 1.35f}, {1.2f, 1.0f}}}}};
        GameObject& fader = scene.CreateObject("Fader", &parts.panel->Object().GetTransform());
        fader.AddComponent<Image>().color = kInk;
        once = &fader.AddComponent<AnimationPlayer>();
        once->clip = {"fade", 0.5f, false, {{AnimatedProperty::Alpha, {{0.0f, 0.0f}, {0.5f, 1.0f}}}}};
    });
    loop->Play();
    once->Play();
    // Three seconds of a looping pulse: every frame differs.
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(stage.Frame()) << "frame " << i;

    // The loop must stop first: it changes the picture in every frame, and the counting loop below
    // ends only at a frame that is not drawn.
    loop->Stop();
    // The first fade of half a second ended long ago within the 90 frames, so this plays it anew
    // from alpha 0.
    once->Play();
    int drawn = 0;
    while (stage.Frame()) ++drawn;
    EXPECT_FALSE(once->IsPlaying());
    // The fade is drawn for each of its 15 frames and then rests.
    EXPECT_GE(drawn, 14);
    // Half a second at 30 steps a second is 15 frames; one frame either way is allowed for
    // rounding in the summed steps.
    EXPECT_LE(drawn, 16);
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(stage.Frame());
    // The frame that ended the counting loop rested too, so it is 1 + 30.
    EXPECT_EQ(stage.drawer.FramesAtRest(), 31);
}

TEST(FrameDrawerTest, AScreenThatLostItsPictureIsDrawnAgain) {
    Stage stage;
    stage.Build();
    EXPECT_TRUE(stage.Frame());
    EXPECT_FALSE(stage.Frame());
    stage.drawer.Invalidate();
    EXPECT_TRUE(stage.Frame());
    EXPECT_FALSE(stage.Frame());
    // Only the first frame and the one after Invalidate count; the two frames at rest do not.
    EXPECT_EQ(stage.drawer.FramesDrawn(), 2);
}

// Every call and state a canvas offers, in one frame.
void DrawEverything(Canvas& c, float shift) {
    // The shift goes into the outer transform alone, so two frames with different shifts agree in
    // the clear and in nothing drawn under that transform. Pushes and pops balance, which lets the
    // replay test expect both depths to be zero.
    c.Clear({0.2f, 0.3f, 0.4f, 1.0f});
    c.PushTransform(Affine2::Translation({540.0f + shift, 960.0f}));
    c.FillCircle({0, 0}, 40.0f, kInk);
    c.PushAlpha(0.5f);
    c.StrokeCircle({10, 0}, 30.0f, 4.0f, kInk);
    c.FillArc({0, 10}, 10.0f, 20.0f, 45.0f, 270.0f, kInk);
    // The clip covers just the polyline and the polygon, and the calls around it have none, so a
    // replay must both set it and lift it.
    c.SetClip(Rect{0, 0, 600, 1000});
    const Vec2 line[] = {{0, 0}, {50, 10}, {80, 60}};
    const Color shades[] = {kInk, {1, 1, 1, 1}, {1, 0, 0, 1}};
    c.Polyline(line, 6.0f, shades, false);
    c.FillPolygon(line, kInk);
    c.SetClip(std::nullopt);
    c.PopAlpha();
    c.PushTransform(Affine2::Rotation(30.0f));
    c.FillRect({-5, -5, 10, 10}, kInk);
    c.FillRoundedRect({0, 0, 40, 20}, 6.0f, kInk);
    c.StrokeRoundedRect({0, 0, 40, 20}, 6.0f, 2.0f, kInk);
    const int triangle[] = {0, 1, 2};
    c.FillShaded(line, shades, triangle);
    c.Text("çıkmak için\ntekrar bas", {0, 100}, 40.0f, {AlignX::Right, AlignY::Bottom}, kInk, FontWeight::Bold);
    c.PopTransform();
    c.PopTransform();
}

TEST(DrawListTest, ReplaysEveryCallWithItsOwnTransformAlphaAndClip) {
    RecordingCanvas direct;
    DrawEverything(direct, 0.0f);
    DrawList list;
    DrawEverything(list, 0.0f);
    RecordingCanvas replayed;
    // State left over on the target does not leak into the replay.
    replayed.PushAlpha(0.1f);
    // The pushes are undone below but the clip is not, so the replay starts on a target that still
    // clips to a tiny rectangle. Calls recorded without a clip must come out without one.
    replayed.PushTransform(Affine2::Scale(3.0f, 3.0f));
    replayed.SetClip(Rect{1, 1, 2, 2});
    replayed.PopTransform();
    replayed.PopAlpha();
    list.Replay(replayed);

    // The loop indexes both recordings by the same number, so a difference in length has to end
    // the test here.
    ASSERT_EQ(replayed.Calls().size(), direct.Calls().size());
    for (size_t i = 0; i < direct.Calls().size(); ++i) {
        const DrawCall& a = direct.Calls()[i];
        const DrawCall& b = replayed.Calls()[i];
        SCOPED_TRACE(DrawKindName(a.kind));
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.points, b.points);
        EXPECT_EQ(a.colors, b.colors);
        EXPECT_EQ(a.rect, b.rect);
        EXPECT_EQ(a.radius, b.radius);
        EXPECT_EQ(a.innerRadius, b.innerRadius);
        EXPECT_EQ(a.thickness, b.thickness);
        EXPECT_EQ(a.startDegrees, b.startDegrees);
        EXPECT_EQ(a.sweepDegrees, b.sweepDegrees);
        EXPECT_EQ(a.closed, b.closed);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.pixelSize, b.pixelSize);
        EXPECT_EQ(a.align.x, b.align.x);
        EXPECT_EQ(a.align.y, b.align.y);
        EXPECT_EQ(a.weight, b.weight);
        EXPECT_EQ(a.alpha, b.alpha);
        EXPECT_EQ(a.clip, b.clip);
        // Three points settle an affine transform: the origin gives the shift, the other two give
        // the axes.
        for (const Vec2 p : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}}) EXPECT_EQ(a.transform.Apply(p), b.transform.Apply(p));
    }
    EXPECT_EQ(replayed.TransformDepth(), 0u);
    EXPECT_EQ(replayed.AlphaDepth(), 0u);
}

TEST(DrawListTest, ComparesCallByCallAndFindsWhereTwoFramesPart) {
    DrawList a;
    DrawList b;
    DrawEverything(a, 0.0f);
    DrawEverything(b, 0.0f);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.CommonPrefix(b), a.CallCount());

    // A move of the outer transform parts the frames at its first shape, after the clear.
    b.Reset(b.Size(), nullptr);
    DrawEverything(b, 0.5f);
    EXPECT_FALSE(a == b);
    // The one call in common is the clear, which comes before the shifted transform.
    EXPECT_EQ(a.CommonPrefix(b), 1u);

    // One more point on a line: the calls before it are alike, the line is not.
    auto lineFrame = [](DrawList& list, int points) {
        list.Reset(list.Size(), nullptr);
        list.Clear(kInk);
        list.FillCircle({1, 1}, 1.0f, kInk);
        const Vec2 line[] = {{0, 0}, {1, 0}, {2, 0}};
        // The single colour is passed as a span of one, and the number of points is the only thing
        // that differs between two such frames.
        list.Polyline(std::span<const Vec2>(line, static_cast<size_t>(points)), 1.0f, {&kInk, 1}, false);
        list.Text("a", {0, 0}, 10.0f, {}, kInk);
    };
    lineFrame(a, 2);
    lineFrame(b, 3);
    // The clear and the circle match and the line does not. The text after it is alike in both,
    // but the count stops at the first difference.
    EXPECT_EQ(a.CommonPrefix(b), 2u);
    EXPECT_FALSE(a == b);
    // Filling the list again with the shorter line must leave nothing of the longer one behind, or
    // the two would still differ.
    lineFrame(b, 2);
    EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace lt
