// The result panels keep their controls inside them, a margin from every edge and a gap
// from each other, and "Challenge a friend" above them, clear of the panel: on every shape of
// screen, with a phone's insets, whether two controls share the row or three.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/widgets.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

// Loads one level per screen case, opens its two result panels in turn and measures the laid-out
// controls in screen pixels. The fixture keeps its preferences in a directory of its own, builds
// an engine with the case's screen and insets, loads the scene and runs one frame. The test then
// shows a panel, lets it settle, turns the objects into boxes and compares their edges. Distances
// given in design pixels are multiplied by the fit's scale first, since the boxes are in logical
// ones.
struct PanelCase {
    const char* name;
    Vec2 screen;  // logical pixels
    SafeArea insets;
    bool lastLevel;  // nothing follows: two controls on the level's panel
};

// googletest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// failures then show the case's name instead of its raw bytes.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

struct Box {
    float left, right, top, bottom;  // screen pixels, y down
};

Box BoxOf(const ScreenRect& r) {
    return {r.center.x - r.halfSize.x, r.center.x + r.halfSize.x, r.center.y - r.halfSize.y, r.center.y + r.halfSize.y};
}

// How far apart two boxes are at the closest (negative: by how much they overlap).
float Apart(const Box& a, const Box& b) {
    // Each axis gives the clear strip between the boxes, negative when they overlap on it. One
    // clear axis is enough to part them, so the larger value counts: spans of 0..10 and 26..36 at
    // the same height give max(16, -10) = 16, while overlaps of 6 and 3 give -3.
    const float across = std::max(b.left - a.right, a.left - b.right);
    const float along = std::max(b.top - a.bottom, a.top - b.bottom);
    return std::max(across, along);
}

class ResultPanels : public testing::TestWithParam<PanelCase> {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterized test's name holds a slash, as in Test/Phone9x16, which would otherwise
        // split the directory name in two.
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::temp_directory_path() / ("looptrail-panels-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        LevelLoad load = LoadLevelFile((fs::path(DefaultLevelDir()) / "lvl112.json").string());
        ASSERT_FALSE(load.error) << load.error->Line();
        level_ = std::make_unique<LevelData>(*load.level);
        // The level is a copy, so naming a next scene changes this test only; with one, the
        // LevelComplete panel holds one control more.
        if (!GetParam().lastLevel) level_->nextScene = "Lvl113";
        prefs_ = std::make_unique<PrefStore>((dir_ / "prefs.json").string());
        prefs_->SetInt("tutos", 1);
        prefs_->SetInt("tutot", 1);
        EngineConfig config;
        config.prefs = prefs_.get();
        config.screenSize = GetParam().screen;
        config.safeArea = GetParam().insets;
        engine_ = std::make_unique<Engine>(config);
        DefineGameLayers(*engine_);
        RegisterLevelScene(*engine_, *level_, GameAssets{});
        scene_ = engine_->LoadSceneNow(level_->scene);
        ASSERT_NE(scene_, nullptr);
        engine_->SetActiveScene(*scene_);
        engine_->Step(1.0f / 60.0f);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A Button's size is used unless the object also has an Image, whose size then wins; with
    // neither, the box shrinks to a single point.
    Box Rect(const GameObject& o) const {
        Vec2 size{};
        if (const Button* b = o.GetComponent<Button>()) size = b->size;
        if (const Image* i = o.GetComponent<Image>()) size = i->size;
        return BoxOf(ScreenRectOf(o.GetTransform(), size, engine_->Fit()));
    }

    fs::path dir_;
    std::unique_ptr<LevelData> level_;
    std::unique_ptr<PrefStore> prefs_;
    // Declared after prefs_, which it is given as a raw pointer, so it is destroyed first.
    std::unique_ptr<Engine> engine_;
    Scene* scene_ = nullptr;
};

TEST_P(ResultPanels, ControlsKeepAMarginInsideThePanelAndApart) {
    const float k = engine_->Fit().Scale();  // design pixels to logical ones
    const Vec2 screen = engine_->ScreenSize();
    GameObject* challenge = scene_->FindObject("ChallengeFriend");
    ASSERT_NE(challenge, nullptr);
    for (const char* name : {"RoundOver", "LevelComplete"}) {
        GameObject* panel = scene_->FindObject(name);
        ASSERT_NE(panel, nullptr) << name;
        panel->SetActive(true);
        challenge->SetActive(true);
        std::vector<GameObject*> controls;
        for (Transform* child : panel->GetTransform().Children()) {
            if (child->Object().GetComponent<Button>() == nullptr) continue;
            child->Object().SetActive(true);  // Review included
            controls.push_back(&child->Object());
        }
        for (int i = 0; i < 30; ++i) engine_->Step(1.0f / 60.0f);  // eased into place
        // The counts include Review: two controls in the row make 3, three make 4, and only
        // LevelComplete with a next level has three.
        const size_t expected = std::string(name) == "LevelComplete" && !GetParam().lastLevel ? 4u : 3u;
        ASSERT_EQ(controls.size(), expected) << name;
        const GameObject* back = scene_->FindObject(std::string(name) + "Back");
        ASSERT_NE(back, nullptr);
        const Box card = Rect(*back);
        EXPECT_GE(card.left, -0.5f) << name;
        EXPECT_LE(card.right, screen.x + 0.5f) << name;
        EXPECT_LE(card.bottom, screen.y - GetParam().insets.bottom + 0.5f) << name << " runs into the screen's foot";
        for (size_t i = 0; i < controls.size(); ++i) {
            const Box c = Rect(*controls[i]);
            const std::string what = std::string(name) + " " + controls[i]->Name();
            // The half pixel is tolerance: at a scale of 0.5 the margin must reach 24 * 0.5 - 0.5
            // = 11.5.
            EXPECT_GE(c.left - card.left, 24.0f * k - 0.5f) << what;
            EXPECT_GE(card.right - c.right, 24.0f * k - 0.5f) << what;
            EXPECT_GE(c.top - card.top, 24.0f * k - 0.5f) << what;
            EXPECT_GE(card.bottom - c.bottom, 24.0f * k - 0.5f) << what;
            // Starting at i + 1 compares each pair once: 4 controls give 6 checks.
            for (size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_GE(Apart(c, Rect(*controls[j])), 16.0f * k - 0.5f) << what << " and " << controls[j]->Name();
            }
        }
        const Box friendly = Rect(*challenge);
        EXPECT_GE(Apart(friendly, card), 16.0f * k - 0.5f) << "Challenge a friend lies on the " << name << " panel";
        EXPECT_NEAR((friendly.left + friendly.right) * 0.5f, (card.left + card.right) * 0.5f, 1.0f)
            << "Challenge a friend is centred over the " << name << " panel";
        // The row of controls fills the panel's width evenly: its ends as far from the edges.
        float rowLeft = screen.x, rowRight = 0.0f;
        // The two starting values are the opposite extremes, so the first control on the screen
        // replaces both. Review is left out because it is not part of the row.
        for (GameObject* c : controls) {
            if (c->Name() == "ReviewButton") continue;
            rowLeft = std::min(rowLeft, Rect(*c).left);
            rowRight = std::max(rowRight, Rect(*c).right);
        }
        EXPECT_NEAR(rowLeft - card.left, card.right - rowRight, 1.0f) << name;
        // Hidden again so that the next panel is measured without this one showing.
        panel->SetActive(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ResultPanels,
                         testing::Values(PanelCase{"Phone9x16", {1080.0f, 1920.0f}, {}, false},
                                         PanelCase{"TallPhoneWithInsets", {1080.0f, 2340.0f}, {90.0f, 60.0f}, false},
                                         PanelCase{"NarrowPhone", {1080.0f, 2400.0f}, {}, false},
                                         PanelCase{"DesktopWindow", {1920.0f, 1080.0f}, {}, false},
                                         PanelCase{"LastLevel", {1080.0f, 2340.0f}, {}, true}),
                         [](const testing::TestParamInfo<PanelCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace lt
