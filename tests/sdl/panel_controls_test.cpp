// The controls of the level screen's result panels as they are drawn, their words measured in
// the game's font: each label stays clear of its control's round ends and of its icon, and
// the controls of a panel lie side by side inside it, in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/recording_canvas.h"
#include "platform/render.h"
#include "platform/sdl/front_end.h"
#include "platform/widgets.h"
#include "presentation/pictures.h"
#include "scoring/score_manager.h"
#include "tests/test_levels.h"

namespace lt {
namespace {

// Brings the level screen to a result panel for each case and language, then draws each live
// button on a recording canvas and checks where its parts fall. Text calls are measured with the
// real font of an offscreen canvas, and other calls are reduced by Cover to the span they take
// across the screen. Those spans, the button's own rectangle and the panel's back are then
// compared. A Box is one such span on a single axis; it starts inside out, so the first Take sets
// both edges, and it counts as empty until then.
struct Box {
    float left = 1e9f, right = -1e9f;
    void Take(float x) {
        left = std::min(left, x);
        right = std::max(right, x);
    }
    bool Empty() const { return left > right; }
};

// Every point a call covers on the screen, across its width.
void Cover(const DrawCall& call, Box& box) {
    // Circles and arcs take the centre plus and minus the radius, so an arc is given the width of
    // its whole circle. Rectangles take their two top corners, which is their full width as long
    // as they are not turned. Other kinds take each of their points, and a call without points
    // leaves the box as it was.
    switch (call.kind) {
        case DrawKind::FillCircle:
        case DrawKind::StrokeCircle:
        case DrawKind::FillArc:
            box.Take(call.ScreenPoint(0).x - call.radius);
            box.Take(call.ScreenPoint(0).x + call.radius);
            break;
        case DrawKind::FillRect:
        case DrawKind::FillRoundedRect:
        case DrawKind::StrokeRoundedRect:
            box.Take(call.transform.Apply({call.rect.x, call.rect.y}).x);
            box.Take(call.transform.Apply({call.rect.x + call.rect.w, call.rect.y}).x);
            break;
        default:
            for (size_t i = 0; i < call.points.size(); ++i) box.Take(call.ScreenPoint(i).x);
    }
}

// One way a round can end: what follows the level, the two shares the round is given, and the name
// of the panel object that must then be showing.
struct PanelCase {
    const char* name;
    int follows;  // 0 nothing, 1 a next level, 2 a next pack
    float im, imr;
    const char* panel;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class PanelControls : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelControls, KeepTheirWordsInsideAndApart) {
    const PanelCase& c = GetParam();
    RegisterGamePictures();
    // Nothing is drawn here; the canvas serves only to measure text, so its size does not matter.
    OffscreenPicture measuring(64, 64);
    ASSERT_TRUE(measuring.Ok()) << measuring.Error();
    ASSERT_EQ(measuring.FontProblem(), "");
    Canvas& font = measuring.GetCanvas();

    for (const int lang : {1, 2}) {
        // Loaded afresh for each language, since the lines below change the level. The prefs are
        // new each time too, so a round won in one language does not count in the next.
        LevelData level = *LoadLevelFile(FixtureLevelDir() + "/lvl12.json").level;
        if (c.follows == 1) level.nextScene = "Lvl13";
        if (c.follows == 2) level.nextPack = 1;
        PrefStore prefs;
        prefs.SetInt("LangState", lang);
        prefs.SetInt("tutos", 1);
        // Lvl12 takes two round wins: after one already won, a won round completes the level.
        const bool completes = std::string(c.panel) == "LevelComplete";
        if (completes) prefs.SetInt(level.key, 1);
        EngineConfig config;
        // The engine is given a pointer to the prefs, which are declared before it and so outlive
        // it.
        config.prefs = &prefs;
        Engine engine(config);
        DefineGameLayers(engine);
        RegisterLevelScene(engine, level, {});
        engine.SetActiveScene(*engine.LoadSceneNow(level.scene));
        engine.Step(1.0f / 60.0f);
        ScoreManager& sm = *ScoreManager::sm;
        sm.StartCheck(2);
        // The shares are written between StartCheck and EndCheck, so the case decides the outcome:
        // 0.4 against 0.6 leads to RoundOver, 0.6 against 0.4 to LevelComplete.
        sm.im = c.im;
        sm.imr = c.imr;
        sm.EndCheck();
        // Half a second of game time for the panel to come up before it is looked for.
        for (int i = 0; i < 30; ++i) engine.Step(1.0f / 60.0f);

        const GameObject* panel = engine.ActiveScene()->FindObject(c.panel);
        ASSERT_TRUE(panel != nullptr && panel->ActiveInHierarchy()) << c.name << " lang " << lang;
        const Vec2 screen = engine.ScreenSize();
        // The panel's extent is that of its back image, a separate object named after it, such as
        // RoundOverBack.
        const ScreenRect back =
            ScreenRectOf(panel->GetTransform(), engine.ActiveScene()->FindObject(std::string(c.panel) + "Back")
                                                    ->GetComponent<Image>()->size, screen);
        DrawContext context;
        context.screenSize = screen;
        std::vector<std::pair<Box, Box>> controls;  // across and down
        for (const Transform* child : panel->GetTransform().Children()) {
            const Button* b = child->Object().GetComponent<Button>();
            if (b == nullptr || !b->IsLive()) continue;
            const std::string what = std::string(c.name) + " lang " + std::to_string(lang) + " \"" + b->label + "\"";
            // A new recording for each button, so that its first call is this button's face.
            RecordingCanvas drawn(screen);
            b->Draw(drawn, context);
            const ScreenRect r = ScreenRectOf(b->GetTransform(), b->size, screen);
            // For a control 80 high, halfSize.y is 40 and the label must stay 20 inside each end.
            const float ends = r.halfSize.y * 0.5f;  // a quarter of the height: clear of the round ends
            Box icon, label;
            for (const DrawCall& call : drawn.Calls()) {
                if (call.kind == DrawKind::Text) {
                    // The label is centred on its point, so half the measured width goes to either
                    // side.
                    const float half = font.MeasureText(call.text, call.pixelSize, call.weight).x * 0.5f;
                    label.Take(call.ScreenPoint(0).x - half);
                    label.Take(call.ScreenPoint(0).x + half);
                } else if (&call != &drawn.Calls().front()) {  // the first is the control's face
                    Cover(call, icon);
                }
            }
            ASSERT_FALSE(label.Empty()) << what;
            EXPECT_GE(label.left, r.center.x - r.halfSize.x + ends) << what;
            EXPECT_LE(label.right, r.center.x + r.halfSize.x - ends) << what;
            // A control without an icon leaves the box empty, and there is then nothing to keep
            // clear of.
            if (!icon.Empty()) {
                EXPECT_LT(icon.right, label.left) << what << ": the label runs over its icon";
            }
            EXPECT_GE(r.center.x - r.halfSize.x, back.center.x - back.halfSize.x) << what << ": outside its panel";
            EXPECT_LE(r.center.x + r.halfSize.x, back.center.x + back.halfSize.x) << what << ": outside its panel";
            // Controls of a row keep apart across it; a control in a corner of its own keeps
            // clear of the row.
            Box control, down;
            // Here left and right hold the control's own edges across, and in down its smaller and
            // larger y.
            control.Take(r.center.x - r.halfSize.x);
            control.Take(r.center.x + r.halfSize.x);
            down.Take(r.center.y - r.halfSize.y);
            down.Take(r.center.y + r.halfSize.y);
            // Each control is held against those before it, which covers every pair once. Two
            // overlap only if their spans cross on both axes, and touching edges count as apart:
            // 100 to 200 beside 200 to 300 passes.
            for (const auto& [other, otherDown] : controls) {
                const bool apartAcross = control.right <= other.left || other.right <= control.left;
                const bool apartDown = down.right <= otherDown.left || otherDown.right <= down.left;
                EXPECT_TRUE(apartAcross || apartDown) << what << " overlaps a control";
            }
            controls.push_back({control, down});
        }
        // Without this, a panel whose buttons were not found or not live would pass with nothing
        // checked.
        EXPECT_GE(controls.size(), 2u) << c.name;
    }
}

// The case names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(LevelScreen, PanelControls,
                         ::testing::Values(PanelCase{"RoundOver", 1, 0.4f, 0.6f, "RoundOver"},
                                           PanelCase{"CompleteWithANextLevel", 1, 0.6f, 0.4f, "LevelComplete"},
                                           PanelCase{"CompleteWithANextPack", 2, 0.6f, 0.4f, "LevelComplete"},
                                           PanelCase{"CompleteWithNothingAfter", 0, 0.6f, 0.4f, "LevelComplete"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lt
