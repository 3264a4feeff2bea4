// Frames drawn the economical way (recorded, the unchanging start kept in a layer, shapes
// gathered into few calls) look exactly like frames drawn straight onto the canvas.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/frame_drawer.h"
#include "platform/render.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/trail.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/palette.h"
#include "presentation/pictures.h"

namespace lt {
namespace {

// Builds one small scene and draws its 40 frames on two offscreen targets: one through FrameDrawer
// with layers kept, the other through Renderer::Draw with layers off. Both read the same engine
// state after each step, so a difference between the two pictures can come only from the way of
// drawing. The scene mixes things that stay still with a moving head, a growing line and changing
// text, and turns the camera once, so layers have to be built, dropped and built again.
constexpr Vec2 kScreen{1080.0f, 1920.0f};
constexpr float kFrame = 1.0f / 60.0f;

// The picture has the 9:16 shape of kScreen at a quarter of its size. It is declared before the
// canvas because the canvas is built from its renderer.
struct Target {
    OffscreenTarget picture{270, 480};
    SdlCanvas canvas{picture.Renderer(), kScreen};
};

TEST(FramePixels, KeptLayersAndBatchesDrawWhatDrawingEverythingDraws) {
    RegisterGamePictures();
    Engine engine({});
    // Filled in by the scene's builder, so they can be used only once LoadSceneNow has run it.
    GameObject* head = nullptr;
    AnimatedTrail* trail = nullptr;
    Text* share = nullptr;
    Camera* camera = nullptr;
    engine.RegisterScene("Round", [&](Scene& scene) {
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<Camera>();
        camera->background = palette::kBoard;
        SpriteRenderer& board = scene.CreateObject("Board").AddComponent<SpriteRenderer>();
        board.picture = "board";
        board.size = {5.7f, 10.1f};
        board.color = palette::kBoard;
        board.sortingLayer = -1;
        for (int i = 0; i < 6; ++i) {
            GameObject& spot = scene.CreateObject("Spot");
            spot.GetTransform().localPosition = {-2.0f + 0.8f * static_cast<float>(i), 1.5f, 0.0f};
            SpriteRenderer& s = spot.AddComponent<SpriteRenderer>();
            s.picture = i % 2 == 0 ? "spot" : "spot_upper";
            s.size = {0.5f, 0.5f};
            s.color = palette::kSpot;
        }
        GameObject& line = scene.CreateObject("Line");
        trail = &line.AddComponent<AnimatedTrail>();
        trail->startColor = palette::kWhiteTrail;
        trail->endColor = palette::kBlackTrail;
        trail->secondsPerSegment = 0.05f;
        // The line is drawn over the spots and under the head, whose order is 2.
        trail->sortingOrder = 1;
        head = &scene.CreateObject("Head");
        SpriteRenderer& h = head->AddComponent<SpriteRenderer>();
        h.picture = "head";
        h.size = {0.3f, 0.3f};
        h.color = palette::kWhite;
        h.sortingOrder = 2;
        GameObject& label = scene.CreateObject("Share");
        label.GetTransform().localPosition = {0.0f, 800.0f, 0.0f};
        share = &label.AddComponent<Text>();
        share->fontSize = 60.0f;
        share->color = palette::kWhite;
    });
    engine.SetActiveScene(*engine.LoadSceneNow("Round"));

    Target kept;
    Target straight;
    kept.canvas.SetLayerKept(true);
    straight.canvas.SetLayerKept(false);
    FrameDrawer drawer;
    int compared = 0;
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        // The head runs along and draws its line; the share counts up; once the camera turns.
        const float t = static_cast<float>(frame) * 0.05f;
        head->GetTransform().localPosition = {-2.0f + t, std::sin(t * 3.0f), 0.0f};
        trail->AddPoint(head->GetTransform().localPosition, 0.05f);
        // Whole-number division changes the text on every fourth frame only, from 50% to 59%, so
        // unchanged text is covered as well.
        share->text = std::to_string(50 + frame / 4) + "%";
        if (frame == 25) camera->GetTransform().localRotation = 45.0f;
        engine.Step(kFrame);

        // When Prepare returns false the kept picture stays as last drawn. It is compared all the
        // same, so a frame skipped although something had changed shows up as a difference.
        if (drawer.Prepare(engine, kept.canvas)) {
            kept.canvas.BeginFrame();
            drawer.Draw(kept.canvas);
            kept.canvas.EndFrame();
        }
        straight.canvas.BeginFrame();
        Renderer::Draw(engine, straight.canvas);
        straight.canvas.EndFrame();

        const PngImage a = PictureOf(kept.picture.Resolve());
        const PngImage b = PictureOf(straight.picture.Resolve());
        const auto d = ComparePictures(a, b, 0);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->beyond, 0) << "largest difference " << d->largest;
        if (frame == 20) {
            EXPECT_GE(drawer.LayerCalls(), 2u) << "the board and the spots come from the layer";
        }
        // The camera turned on frame 25. One frame later nothing may come from a layer made for
        // the old view.
        if (frame == 26) {
            EXPECT_EQ(drawer.LayerCalls(), 0u) << "the turned view draws everything anew";
        }
        ++compared;
    }
    EXPECT_EQ(compared, 40);
    // Reads the count left by frame 39, well after the turn.
    EXPECT_GE(drawer.LayerCalls(), 2u) << "kept again once the turned view stays";
}

}  // namespace
}  // namespace lt
