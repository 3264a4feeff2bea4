// The scroll view as a finger, a mouse and a wheel meet it through the pointer system: the
// content follows a drag and stays within its edges, a drag is never a tap, nested views
// share drags by direction, and what is scrolled away can be neither seen nor pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/recording_canvas.h"
#include "platform/scroll_view.h"
#include "platform/tap_router.h"
#include "platform/widgets.h"

namespace lt {
namespace {

// A step of 1/30 s makes frame counts easy to read as time: Frames(30) is one second and
// Frames(120) is four.
constexpr float kFrame = 1.0f / 30.0f;

struct Clicks : Component {
    // Buttons reach this by the operation's name, "Hit", and the argument they carry is appended,
    // so the order and number of presses can be read back.
    Clicks() {
        RegisterOperationWithArgument("Hit", [this](std::string_view a) { hits.emplace_back(a); });
    }
    std::vector<std::string> hits;
};

// A list 600 x 400 on the screen's centre (screen 1080 x 1920), its content 1000 high with a
// button every 100 pixels from the top; optionally inside a pager of two pages side by side.
class ScrollRig : public ::testing::Test {
protected:
    // The scene is built inside LoadSceneNow, so view and clicks are null until Build has run, and
    // outer stays null unless nested. The builder is kept by the engine, so it takes the two flags
    // by value.
    void Build(bool nested = false, bool shaded = false) {
        engine.RegisterScene("Test", [this, nested, shaded](Scene& s) {
            GameObject& ui = s.CreateObject("UI");
            ui.AddComponent<TapRouter>();
            clicks = &ui.AddComponent<Clicks>();
            Transform* parent = &ui.GetTransform();
            if (nested) {
                GameObject& pages = s.CreateObject("Pages", parent);
                outer = &pages.AddComponent<ScrollView>();
                outer->size = {1080.0f, 1000.0f};
                outer->vertical = false;
                outer->inertia = false;
                GameObject& row = s.CreateObject("Pages.Content", &pages.GetTransform());
                outer->content = &row.GetTransform();
                outer->contentSize = {2160.0f, 1000.0f};
                row.GetTransform().localPosition.x = 540.0f;  // the first page shows
                GameObject& page = s.CreateObject("Page1", &row.GetTransform());
                // The row stands at +540 and the page at −540 within it, so the first page is
                // centred and the list covers the same part of the screen as without a pager.
                page.GetTransform().localPosition.x = -540.0f;
                parent = &page.GetTransform();
            }
            GameObject& viewObject = s.CreateObject("List", parent);
            view = &viewObject.AddComponent<ScrollView>();
            view->size = {600.0f, 400.0f};
            view->horizontal = false;
            GameObject& content = s.CreateObject("List.Content", &viewObject.GetTransform());
            view->content = &content.GetTransform();
            view->contentSize = {600.0f, 1000.0f};
            // Both sizes must be set before MinPosition is asked. Content of 1000 in a view of 400
            // can travel 600, from −300 (top showing) to +300 (bottom showing).
            content.GetTransform().localPosition.y = view->MinPosition().y;  // the top shows
            for (int i = 0; i < 10; ++i) {
                GameObject& b = s.CreateObject("Item" + std::to_string(i), &content.GetTransform());
                // Local y points up and screen y down. With the content at −300, item 0 lies at
                // 450 − 300 = 150 above the centre, which is 810 on the screen; item 1 is at 910,
                // item 2 at 1010.
                b.GetTransform().localPosition.y = 450.0f - 100.0f * static_cast<float>(i);
                Button& button = b.AddComponent<Button>();
                button.size = {500.0f, 80.0f};
                button.target = clicks;
                button.operation = "Hit";
                button.argument = std::to_string(i);
            }
            // An open panel over everything, drawn after the list.
            if (shaded) s.CreateObject("Shade", &ui.GetTransform()).AddComponent<Panel>().blocksTaps = true;
        });
        engine.SetActiveScene(*engine.LoadSceneNow("Test"));
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // A finger from `from` to `to` in `steps` frames; lifted at the end unless `hold`.
    void Drag(Vec2 from, Vec2 to, int steps, bool hold = false) {
        Input& in = engine.GetInput();
        in.Press(from);
        // The press gets a frame of its own, so it is met at `from` before the pointer moves.
        Frames(1);
        // Counting from 1 makes the last step land exactly on `to`. With steps at 0 the loop is
        // skipped and nothing is divided by zero, which is what Tap relies on.
        for (int i = 1; i <= steps; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            in.pointerPosition = p;
            Frames(1);
        }
        if (!hold) {
            in.Release();
            Frames(1);
        }
    }
    void Tap(Vec2 at) { Drag(at, at, 0); }
    float ContentY() const { return view->ContentPosition().y; }

    Engine engine{EngineConfig{}};
    Clicks* clicks = nullptr;
    ScrollView* view = nullptr;
    ScrollView* outer = nullptr;
    // The list's centre on the screen, and its top and bottom edges.
    static constexpr Vec2 kCentre{540.0f, 960.0f};
};

TEST_F(ScrollRig, TheContentFollowsTheFingerAndADragClicksNothing) {
    Build();
    const float top = ContentY();
    // Held at the end, so the position is read before the release can add any movement of its own.
    // The press lands on item 2, which spans 970 to 1050.
    Drag({540.0f, 1000.0f}, {540.0f, 850.0f}, 10, true);
    EXPECT_NEAR(ContentY() - top, 150.0f, 0.01f) << "the content stays under the finger, y up";
    engine.GetInput().Release();
    Frames(1);
    EXPECT_TRUE(clicks->hits.empty()) << "the button the drag began on is not clicked";
    // The list has moved up by about 150, so item 3, first at 1110, is now under this point.
    Tap({540.0f, 960.0f});
    ASSERT_EQ(clicks->hits.size(), 1u) << "a tap without movement still clicks";
}

TEST_F(ScrollRig, AMoveWithinTheThresholdIsStillATap) {
    Build();
    const float top = ContentY();
    Drag({540.0f, 910.0f}, {540.0f, 910.0f - (kDragThreshold - 4.0f)}, 3);  // on item 1
    EXPECT_EQ(ContentY(), top);
    EXPECT_EQ(clicks->hits.size(), 1u);
}

TEST_F(ScrollRig, PulledPastTheTopItStretchesLessAndSpringsBack) {
    Build();
    const float top = ContentY();
    Drag({540.0f, 800.0f}, {540.0f, 1100.0f}, 10, true);  // down: past the top edge
    // Pulling down lowers the content's y below its top position, so the difference is positive.
    // The finger travels 300, and the stretch must stay under 180.
    const float pulled = top - ContentY();
    EXPECT_GT(pulled, 0.0f);
    EXPECT_LT(pulled, 300.0f * 0.6f) << "past an edge the content follows the finger less";
    engine.GetInput().Release();
    Frames(20);
    EXPECT_NEAR(ContentY(), top, 0.5f) << "let go, it springs back to its edge";
}

TEST_F(ScrollRig, ClampedItNeverPassesAnEdge) {
    Build();
    view->movementType = ScrollView::Movement::Clamped;
    // The finger travels 700 up while the content has only 600 to go, so the edge is reached with
    // 100 to spare.
    Drag({540.0f, 800.0f}, {540.0f, 100.0f}, 10);
    EXPECT_EQ(ContentY(), view->MaxPosition().y);
}

TEST_F(ScrollRig, AFlickGoesOnAndComesToRestInside) {
    Build();
    const float top = ContentY();
    // 200 pixels in 3 frames is about 2000 a second at the release, with some 400 of travel still
    // left for the flick.
    Drag({540.0f, 1100.0f}, {540.0f, 900.0f}, 3);
    const float released = ContentY();
    Frames(3);
    EXPECT_GT(ContentY(), released + 5.0f) << "the flick carries on";
    Frames(120);
    EXPECT_EQ(view->velocity.y, 0.0f);
    EXPECT_GE(ContentY(), top);
    EXPECT_LE(ContentY(), view->MaxPosition().y + 0.5f);
}

TEST_F(ScrollRig, TheWheelScrollsTheListUnderThePointerAndStopsAtTheEdges) {
    Build();
    const float top = ContentY();
    Input& in = engine.GetInput();
    in.pointerPosition = kCentre;
    in.wheel = -1.0f;  // toward the player: further down the list
    Frames(1);
    EXPECT_NEAR(ContentY() - top, view->scrollSensitivity, 0.01f);
    // One notch down and three up would end two notches above the top. The exact comparison shows
    // that the wheel does not stretch the list past its edge as a drag does.
    in.wheel = 3.0f;
    Frames(1);
    EXPECT_EQ(ContentY(), top) << "not past the top";
    in.pointerPosition = {100.0f, 200.0f};  // outside the list
    in.wheel = -1.0f;
    Frames(1);
    EXPECT_EQ(ContentY(), top);
}

TEST_F(ScrollRig, WhatIsScrolledOutOfTheViewCannotBePressed) {
    Build();
    // Item 0 sits at the top of the list; scrolled 300 up, it is above the view.
    Drag({540.0f, 1000.0f}, {540.0f, 700.0f}, 10);
    // The drag ends at speed, so the list is given a second to settle before the item's place is
    // measured.
    Frames(30);
    const Button* item0 = engine.Find("Item0")->GetComponent<Button>();
    const ScreenRect r = ScreenRectOf(item0->GetTransform(), item0->size, engine.Fit());
    ASSERT_LT(r.center.y, 760.0f) << "item 0 is above the view's top edge";
    Tap(r.center);
    EXPECT_TRUE(clicks->hits.empty());
    // Asked of the router directly as well, so the test shows that the clip excludes the point,
    // not just that no click came.
    EXPECT_FALSE(TapRouter::InsideClips(item0->GetTransform(), r.center));
}

TEST_F(ScrollRig, TheListIsDrawnOnlyInsideItsView) {
    Build();
    RecordingCanvas canvas;
    Renderer::Draw(engine, canvas);
    const std::vector<const DrawCall*> rects = canvas.Find(DrawKind::FillRoundedRect);
    // Without this an empty drawing would pass, since the loop below would check nothing.
    ASSERT_FALSE(rects.empty());
    for (const DrawCall* c : rects) {
        ASSERT_TRUE(c->clip.has_value());
        EXPECT_EQ(*c->clip, (Rect{240.0f, 760.0f, 600.0f, 400.0f}));
    }
}

TEST_F(ScrollRig, ASidewaysDragOverTheListTurnsThePageAndAnUpwardOneScrollsTheList) {
    Build(true);
    const float pageX = outer->ContentPosition().x;
    const float top = ContentY();
    // 400 across against 20 up goes to the pager. Its content moves from 540 to 140, inside its
    // range of −540 to 540, so the full 400 shows with no stretch.
    Drag({700.0f, 960.0f}, {300.0f, 940.0f}, 8, true);
    EXPECT_NEAR(outer->ContentPosition().x - pageX, -400.0f, 0.01f);
    EXPECT_EQ(ContentY(), top);
    engine.GetInput().Release();
    Frames(30);
    // The pager has no inertia, so once put back on the first page it stays there for the second
    // drag.
    outer->SetContentPosition({pageX, 0.0f});
    Drag({540.0f, 1000.0f}, {560.0f, 800.0f}, 8);
    EXPECT_EQ(outer->ContentPosition().x, pageX);
    EXPECT_GT(ContentY(), top + 150.0f);
}

TEST_F(ScrollRig, APanelThatTakesTapsTakesDragsToo) {
    Build(false, true);
    const float top = ContentY();
    Drag({540.0f, 1000.0f}, {540.0f, 800.0f}, 8);
    EXPECT_EQ(ContentY(), top);
    EXPECT_TRUE(clicks->hits.empty());
}

TEST_F(ScrollRig, AButtonCallsEachOfItsOperationsInOrder) {
    Build();
    Button* item = engine.Find("Item2")->GetComponent<Button>();
    // The button's own operation, with argument "2", comes first, then these in the order listed.
    item->alsoCalls = {{clicks, "Hit", "second"}, {clicks, "Hit", "third"}};
    item->Click();
    EXPECT_EQ(clicks->hits, (std::vector<std::string>{"2", "second", "third"}));
}

}  // namespace
}  // namespace lt
