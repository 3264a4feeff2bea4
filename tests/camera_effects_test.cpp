// The level camera: the turned and mirrored view of a level played before, the background
// fit, trail feeding, shake, fade, zoom, the preview fade, muting while paused, and the
// blink effect.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <vector>

#include "platform/audio.h"
#include "tests/scoring_fixture.h"

namespace lt::testing {
namespace {

// Adds a reload with chosen progress and random seed to the level fixture, and short readers for
// the rotations of the camera, the background and the preview, which the tests compare with one
// another.
class CameraEffectsTest : public LevelFixture {
protected:
    // A fresh level whose stored progress value is cst, with the generator at a known seed.
    LevelRig& LoadWithProgress(int cst, uint64_t seed, const LevelOptions& options = {}) {
        // Tests call this in a loop, so the level from the previous round is unloaded first, with
        // a frame run before the next one is loaded.
        if (engine.FindScene(kLevelScene) != nullptr) {
            engine.UnloadScene(kLevelScene);
            Frames(1);
        }
        // Progress and seed must be in place before LoadLevel, because the view is chosen while
        // the level loads; the tests read it straight afterwards without running a frame.
        prefs.SetInt(kLevelKey, cst);
        engine.GetRandom().Seed(seed);
        return LoadLevel(options);
    }
    float CamRot() const { return rig.camera->GetTransform().Rotation(); }
    float BgRot() const { return rig.bgr->GetTransform().Rotation(); }
    float PreviewRot() const { return rig.lvlpr->GetTransform().Rotation(); }
};

// Twenty seeds show that a level with progress 0 is straight by rule and not by a lucky draw. A
// positive x scale on the background means that it is not mirrored.
TEST_F(CameraEffectsTest, NewLevelIsShownStraight) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        LoadWithProgress(0, seed);
        EXPECT_EQ(rig.view->Turns(), 0);
        EXPECT_EQ(CamRot(), 0.0f);
        EXPECT_FALSE(rig.camera->mirrored);
        EXPECT_FALSE(rig.flip->Enabled());
        EXPECT_GT(rig.bgr->GetTransform().localScale.x, 0.0f);
    }
}

// One stored progress value and the complete set of turns it may lead to.
struct TurnCase {
    int cst;
    std::set<int> turns;  // degrees
};

// GoogleTest prints a parameter through this operator, so a failing case is named by its progress
// value.
std::ostream& operator<<(std::ostream& os, const TurnCase& c) { return os << "progress value " << c.cst; }

class CameraEffectsTurnTest : public CameraEffectsTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(CameraEffectsTurnTest, PlayedLevelIsTurnedAndHalfTheTimeMirrored) {
    const TurnCase c = GetParam();
    std::set<int> seen;
    int mirrored = 0;
    int straight = 0;
    // With up to eight turns and an even chance of mirroring, 160 seeds should show each turn and
    // give about 80 views of each kind; the bounds of 40 below leave ample room.
    for (uint64_t seed = 1; seed <= 160; ++seed) {
        LoadWithProgress(c.cst, seed);
        // Turns counts steps of 45 degrees, so 3 stands for 135.
        const float turn = 45.0f * static_cast<float>(rig.view->Turns());
        seen.insert(static_cast<int>(turn));
        const Vec3 bgScale = rig.bgr->GetTransform().localScale;
        const Vec3 prScale = rig.lvlpr->GetTransform().localScale;
        if (rig.flip->Enabled()) {
            ++mirrored;
            EXPECT_TRUE(rig.camera->mirrored);
            // Mirroring reverses the sense of rotation, so camera and background change sign while
            // the preview does not. For a turn of 90, a mirrored view has all three at -90; a
            // straight one has camera and background at 90 and the preview at -90.
            EXPECT_EQ(CamRot(), -turn);
            EXPECT_EQ(BgRot(), -turn);
            EXPECT_EQ(PreviewRot(), -turn);
            EXPECT_FLOAT_EQ(bgScale.x, -2.8125f);
            EXPECT_FLOAT_EQ(prScale.x, -1.0f);
        } else {
            ++straight;
            EXPECT_FALSE(rig.camera->mirrored);
            EXPECT_EQ(CamRot(), turn);
            EXPECT_EQ(BgRot(), turn);
            EXPECT_EQ(PreviewRot(), -turn);
            EXPECT_FLOAT_EQ(bgScale.x, 2.8125f);
            EXPECT_FLOAT_EQ(prScale.x, 1.0f);
        }
        EXPECT_FLOAT_EQ(bgScale.y, 2.5f);
    }
    // The sets must match exactly: a turn that never came up fails the test just as one outside
    // the list does.
    EXPECT_EQ(seen, c.turns);
    EXPECT_GT(mirrored, 40);
    EXPECT_GT(straight, 40);
}

// Progress 1 leaves out 0, so such a level is always visibly turned, whereas 2 and 4 share a wider
// set in which the straight view is possible.
INSTANTIATE_TEST_SUITE_P(Progress, CameraEffectsTurnTest,
                         ::testing::Values(TurnCase{1, {90, 135, 180, 225, 270}},
                                           TurnCase{2, {-90, -45, 0, 45, 90, 135, 180, 225}},
                                           TurnCase{4, {-90, -45, 0, 45, 90, 135, 180, 225}}));

TEST_F(CameraEffectsTest, WithoutAMirrorTheViewIsOnlyTurned) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // Without the mirror component the turn keeps its sign for each of the forty seeds, and
        // the preview still turns the opposite way.
        LoadWithProgress(3, seed, {.camFlip = false});
        const float turn = 45.0f * static_cast<float>(rig.view->Turns());
        EXPECT_FALSE(rig.camera->mirrored);
        EXPECT_EQ(CamRot(), turn);
        EXPECT_EQ(PreviewRot(), -turn);
    }
}

TEST_F(CameraEffectsTest, WithoutAScoreManagerTheViewStaysStraight) {
    LoadLevel({.scoreManager = false});
    EXPECT_EQ(ScoreManager::sm, nullptr);
    EXPECT_EQ(rig.view->Turns(), 0);
    EXPECT_EQ(CamRot(), 0.0f);
}

TEST_F(CameraEffectsTest, MirrorFollowsTheMirrorComponent) {
    LoadLevel();
    rig.flip->SetEnabled(true);
    // No frame is run in between, so the camera's flag has to change within SetEnabled itself.
    EXPECT_TRUE(rig.camera->mirrored);
    rig.flip->SetEnabled(false);
    EXPECT_FALSE(rig.camera->mirrored);
}

TEST_F(CameraEffectsTest, BackgroundIsStretchedToTheScreen) {
    // The x scale is five times width over height: 5 x 1080 / 1920 = 2.8125 and 5 x 1920 / 1080 =
    // 8.8889. The y scale does not depend on the screen's shape.
    for (const auto& [screen, scale] : {std::pair{Vec2{1080.0f, 1920.0f}, Vec2{2.8125f, 2.5f}},
                                       std::pair{Vec2{1920.0f, 1080.0f}, Vec2{8.8888889f, 2.5f}}}) {
        // The size is set before the level loads because the background is fitted during loading.
        engine.SetScreenSize(screen);
        LoadWithProgress(0, 1);
        const Vec3 s = rig.bgr->GetTransform().localScale;
        EXPECT_FLOAT_EQ(s.x, scale.x);
        EXPECT_FLOAT_EQ(s.y, scale.y);
        EXPECT_EQ(s.z, 1.0f);
    }
}

TEST_F(CameraEffectsTest, ResizeWithoutASpriteLogsNullAndLeavesTheBackground) {
    LoadLevel();
    // A scale that the fit would not produce on its own, so an unwanted change would be visible
    // afterwards.
    rig.bgr->GetTransform().localScale = {3.0f, 3.0f, 1.0f};
    rig.view->sr = nullptr;
    Log::Clear();
    rig.view->Resize();
    EXPECT_TRUE(Logged("null"));
    EXPECT_EQ(rig.bgr->GetTransform().localScale, (Vec3{3.0f, 3.0f, 1.0f}));
}

TEST_F(CameraEffectsTest, TrailsAreFedOnlyOnceDrawingIsOn) {
    LoadLevel();
    Transform& head = rig.trails[0]->Object().GetTransform();
    for (int i = 0; i < 5; ++i) {
        head.localPosition.x += 0.2f;
        Frames(1);
    }
    EXPECT_EQ(rig.trails[0]->PointCount(), 0u);
    rig.view->StartFlow();
    for (int i = 0; i < 5; ++i) {
        head.localPosition.x += 0.2f;
        Frames(1);
    }
    // Five moves after StartFlow give five points. The moves made earlier are not added later on.
    EXPECT_EQ(rig.trails[0]->PointCount(), 5u);
    EXPECT_FLOAT_EQ(rig.trails[0]->Points().back().x, head.Position().x);
    EXPECT_EQ(rig.trails[1]->PointCount(), 1u) << "a still line adds its point once";
}

TEST_F(CameraEffectsTest, StartFlowFadesThePreviewOutOverFourTenths) {
    LoadLevel();
    // Full alpha gives the fade its whole range: over 0.4 s it is at 0.5 after 0.2 s. At 0.45 s it
    // must rest at exactly 0 and not have gone below.
    rig.lvlpr->color.a = 1.0f;
    rig.view->StartFlow();
    EXPECT_TRUE(rig.view->rendr);
    Seconds(0.2f);
    EXPECT_NEAR(rig.lvlpr->color.a, 0.5f, 0.05f);
    Seconds(0.25f);
    EXPECT_EQ(rig.lvlpr->color.a, 0.0f);
}

// The zoom of a level being left runs at four units a second, and holds before the view
// could turn inside out in the longer waits.
TEST_F(CameraEffectsTest, ZoomShrinksTheViewByFourUnitsPerSecondAndStaysPositive) {
    LoadLevel();
    const float start = rig.camera->orthographicSize;
    rig.view->res = true;
    Seconds(0.4f);
    EXPECT_NEAR(start - rig.camera->orthographicSize, 1.6f, 1e-3f);
    // After 2.2 s in all, four units a second would have taken off 8.8 units; instead the size
    // stops at 30% of where it began.
    Seconds(1.8f);
    EXPECT_GT(rig.camera->orthographicSize, 0.0f);
    EXPECT_NEAR(rig.camera->orthographicSize, start * 0.3f, 1e-4f);
}

TEST_F(CameraEffectsTest, ShakeRunsThirteenFramesIgnoresASecondRequestAndRestoresExactly) {
    LoadLevel();
    Transform& t = rig.camera->GetTransform();
    // At the origin even the last, tiny step of the shake would show if it were not undone.
    t.localPosition = {0.0f, 0.0f, -10.0f};
    const Vec3 home = t.localPosition;
    const float rot = t.localRotation;
    rig.sm->Shake();
    EXPECT_TRUE(rig.view->IsShakeRunning());
    // Shake moves the camera within the call, before any frame, so that first offset is counted
    // too. It makes 13 positions in all, of which at least 12 must differ from home.
    int displaced = t.localPosition == home ? 0 : 1;
    for (int frame = 1; frame <= 12; ++frame) {
        // A request in the middle of a shake must not restart it, or the shake would still be
        // running after the thirteenth frame.
        if (frame == 5) rig.view->DoShake();
        Frames(1);
        EXPECT_TRUE(rig.view->IsShakeRunning()) << "frame " << frame;
        EXPECT_LE(Distance(t.localPosition, home), 0.12f + 1e-6f);
        if (!(t.localPosition == home)) ++displaced;
    }
    EXPECT_GE(displaced, 12);
    Frames(1);
    EXPECT_FALSE(rig.view->IsShakeRunning());
    EXPECT_EQ(t.localPosition, home);
    EXPECT_EQ(t.localRotation, rot) << "no turning shake";
    EXPECT_EQ(TraceTexts("sound"), std::vector<std::string>{"shake pitch 1.00 delay 0.00"});
}

// With reduced motion the shake is still heard and still keeps the level busy for its
// thirteen frames, and the camera never leaves its place.
TEST_F(CameraEffectsTest, WithReducedMotionTheShakeIsHeardAndKeepsItsTimeButMovesNothing) {
    // The setting is stored before the level loads, so the level starts with it in force.
    prefs.SetInt(kReduceMotionKey, 1);
    LoadLevel();
    Transform& t = rig.camera->GetTransform();
    t.localPosition = {0.0f, 0.0f, -10.0f};
    const Vec3 home = t.localPosition;
    rig.sm->Shake();
    for (int frame = 1; frame <= 12; ++frame) {
        Frames(1);
        // The running state matters even though nothing moves, because the level waits on it;
        // ending early would change the timing of play.
        EXPECT_TRUE(rig.view->IsShakeRunning()) << "frame " << frame;
        EXPECT_EQ(t.localPosition, home) << "frame " << frame;
    }
    Frames(1);
    EXPECT_FALSE(rig.view->IsShakeRunning());
    EXPECT_EQ(TraceTexts("sound"), std::vector<std::string>{"shake pitch 1.00 delay 0.00"});
}

TEST_F(CameraEffectsTest, WithReducedMotionALevelLeftFadesInsteadOfZooming) {
    prefs.SetInt(kReduceMotionKey, 1);
    LoadLevel();
    const float start = rig.camera->orthographicSize;
    rig.view->res = true;
    Seconds(0.4f);
    EXPECT_EQ(rig.camera->orthographicSize, start);
    // The view size stays exactly as it was and this alpha falls instead: part of the way after
    // 0.4 s and practically zero after 2.2 s.
    const float half = rig.sr->color.a;
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 1.0f);
    Seconds(1.8f);
    EXPECT_EQ(rig.camera->orthographicSize, start);
    EXPECT_NEAR(rig.sr->color.a, 0.0f, 1e-4f);
}

TEST_F(CameraEffectsTest, FadeTakesElevenStepsOfFourHundredths) {
    LoadLevel();
    rig.view->EndFlow();
    std::vector<float> alphas{rig.sr->color.a};
    for (int i = 0; i < 60; ++i) {
        // Steps of 10 ms are finer than the 40 ms between fade steps, so no alpha value is
        // skipped. Ten changes take 0.4 s, and the 0.6 s run here would also show an eleventh.
        engine.Step(0.01f);
        if (rig.sr->color.a != alphas.back()) alphas.push_back(rig.sr->color.a);
    }
    ASSERT_EQ(alphas.size(), 11u);
    for (size_t i = 0; i < alphas.size(); ++i) {
        EXPECT_NEAR(alphas[i], 1.0f - 0.1f * static_cast<float>(i), 1e-5f);
        EXPECT_GE(alphas[i], 0.0f);
    }
}

TEST_F(CameraEffectsTest, PauseAndFocusMuteAndRestoreTheListener) {
    Mixer mixer;
    engine.SetMixer(&mixer);
    LoadLevel();
    engine.SetPaused(true);
    EXPECT_EQ(mixer.ListenerVolume(), 0.0f);
    engine.SetPaused(false);
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
    // Losing focus mutes on its own, without the engine being paused, and regaining it restores
    // full volume.
    rig.view->FocusChanged(false);
    EXPECT_EQ(mixer.ListenerVolume(), 0.0f);
    rig.view->FocusChanged(true);
    EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
    // The mixer is local to this test while the engine belongs to the fixture, so the engine must
    // let go of the pointer before the mixer is destroyed.
    engine.SetMixer(nullptr);
    engine.SetPaused(true);  // no mixer: nothing to mute, nothing breaks
}

TEST_F(CameraEffectsTest, BlinkHidesItselfHalfASecondAfterEachShowing) {
    GameObject* blink = nullptr;
    engine.RegisterScene("Blink", [&](Scene& s) {
        blink = &s.CreateObject("blink");
        blink->AddComponent<BlinkScript>();
        // The object starts hidden, so the SetActive(true) below is its first showing and the half
        // second counts from there.
        blink->SetActive(false);
    });
    engine.LoadSceneNow("Blink");
    blink->SetActive(true);
    // The two waits reach 0.45 s and 0.55 s, on either side of the half second.
    Seconds(0.45f);
    EXPECT_TRUE(blink->ActiveSelf());
    Seconds(0.1f);
    EXPECT_FALSE(blink->ActiveSelf());

    // Hidden early and shown again: a full half second from the new showing.
    blink->SetActive(true);
    Seconds(0.3f);
    blink->SetActive(false);
    Seconds(0.1f);
    blink->SetActive(true);
    // A timer left from the first showing would fire 0.5 s after it, only 0.1 s into this one, and
    // the object would already be hidden at the next check.
    Seconds(0.45f);
    EXPECT_TRUE(blink->ActiveSelf());
    Seconds(0.1f);
    EXPECT_FALSE(blink->ActiveSelf());
}

}  // namespace
}  // namespace lt::testing
